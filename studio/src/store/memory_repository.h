#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace velmora::store {

struct Memory {
  int64_t id = 0;
  std::optional<int64_t> project_id;
  std::string kind;
  std::string content;
  std::string created_at;
};

class MemoryRepository {
 public:
  explicit MemoryRepository(Database& db) : db_(db) {}

  std::vector<Memory> list(int64_t user_id);
  Memory add(int64_t user_id, std::optional<int64_t> project_id, const std::string& kind,
             const std::string& content);
  // False when the memory does not exist or belongs to someone else.
  bool remove(int64_t user_id, int64_t memory_id);

 private:
  Database& db_;
};

}  // namespace velmora::store
