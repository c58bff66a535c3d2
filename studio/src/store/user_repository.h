#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace velmora::store {

struct User {
  int64_t id = 0;
  std::string email;
  std::string name;
  std::string password_hash;
  std::string role;
  int64_t minutes_limit = 0;
};

struct UserOverview {
  User user;
  int64_t jobs_count = 0;
  double seconds_used = 0;
};

enum class RoleChange { changed, not_found, last_admin };

class UserRepository {
 public:
  explicit UserRepository(Database& db) : db_(db) {}

  // The first account becomes "admin"; nullopt when the e-mail is taken.
  std::optional<User> create(const std::string& email, const std::string& name,
                             const std::string& password_hash, int64_t minutes_limit);
  std::optional<User> find_by_email(const std::string& email);
  std::optional<User> find(int64_t id);
  // The owner of the session whose token has this hash.
  std::optional<User> find_by_session(const std::string& token_hash);
  void set_password_hash(int64_t id, const std::string& password_hash);
  bool set_minutes_limit(int64_t id, int64_t minutes_limit);
  RoleChange set_role(int64_t id, const std::string& role);
  std::vector<UserOverview> overview(const std::string& month);
  // Seconds of source video counted against the user in the given YYYY-MM month.
  double seconds_used(int64_t id, const std::string& month);

 private:
  Database& db_;
};

}  // namespace velmora::store
