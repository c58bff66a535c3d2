#pragma once

#include <cstdint>
#include <string>

#include "store/sqlite.h"

namespace velmora::store {

// Sessions are kept by the hash of their token only.
class SessionRepository {
 public:
  explicit SessionRepository(Database& db) : db_(db) {}

  void create(const std::string& token_hash, int64_t user_id);
  void end_others(int64_t user_id, const std::string& kept_token_hash);

 private:
  Database& db_;
};

}  // namespace velmora::store
