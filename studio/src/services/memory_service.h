/*
 * Thin per-user wrapper over MemoryRepository: list passes the user's id straight through, and
 * remove parses the id text first.
 */
#pragma once

#include <string>
#include <vector>

#include "store/memory_repository.h"
#include "store/user_repository.h"

namespace velmora::services {

class MemoryService {
 public:
  explicit MemoryService(store::MemoryRepository& memories) : memories_(memories) {}

  std::vector<store::Memory> list(const store::User& user) { return memories_.list(user.id); }
  void remove(const store::User& user, const std::string& memory_id);

 private:
  // Only a reference is held, so the repository must outlive the service.
  store::MemoryRepository& memories_;
};

}  // namespace velmora::services
