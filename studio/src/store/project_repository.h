/*
 * Declares per-user access to projects; a Project carries only its id and name, with neither owner
 * nor creation time.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace velmora::store {

struct Project {
  int64_t id = 0;
  std::string name;
};

class ProjectRepository {
 public:
  explicit ProjectRepository(Database& db) : db_(db) {}

  std::vector<Project> list(int64_t user_id);
  Project create(int64_t user_id, const std::string& name);
  std::optional<Project> find(int64_t user_id, int64_t project_id);

 private:
  // Only a reference is held; the database must outlive the repository.
  Database& db_;
};

}  // namespace velmora::store
