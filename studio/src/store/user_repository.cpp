/*
 * Keeps user accounts in the users table, finds a session's owner through a join with sessions,
 * and sums usage seconds per month. create and set_role each run under a Transaction because their
 * check and their write must see the same table state. Every other method holds Database::lock()
 * for a single statement.
 */
#include "store/user_repository.h"

#include "store/clock.h"

namespace velmora::store {

namespace {
// The six columns read_user reads, in its order. overview appends two more after them, at indexes
// 6 and 7.
constexpr const char* kColumns = "id, email, name, password_hash, role, minutes_limit";

// first lets a caller read the user columns from an offset; every call here uses 0.
User read_user(const Statement& row, int first = 0) {
  return User{row.int64(first),    row.text(first + 1), row.text(first + 2),
              row.text(first + 3), row.text(first + 4), row.int64(first + 5)};
}
}  // namespace

std::optional<User> UserRepository::create(const std::string& email, const std::string& name,
                                           const std::string& password_hash,
                                           int64_t minutes_limit) {
  // find_by_email locks the recursive mutex again inside this Transaction. The duplicate check,
  // the count and the insert share one lock, so two concurrent first sign-ups cannot both become
  // admin.
  Transaction tx(db_);
  if (find_by_email(email)) return std::nullopt;
  Statement count(db_, "SELECT COUNT(*) FROM users");
  count.step();
  // With an empty table the count is 0 and the account becomes admin; every later account becomes
  // user.
  const std::string role = count.int64(0) == 0 ? "admin" : "user";
  Statement insert(db_,
                   "INSERT INTO users (email, name, password_hash, role, minutes_limit, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, email).bind(2, name).bind(3, password_hash).bind(4, role).bind(5, minutes_limit);
  insert.bind(6, now_iso8601()).run();
  // last_insert_id is read before commit, while the lock is still held, so it belongs to this
  // insert.
  User user{db_.last_insert_id(), email, name, password_hash, role, minutes_limit};
  tx.commit();
  return user;
}

std::optional<User> UserRepository::find_by_email(const std::string& email) {
  auto lock = db_.lock();
  Statement select(db_, std::string("SELECT ") + kColumns + " FROM users WHERE email = ?");
  select.bind(1, email);
  if (!select.step()) return std::nullopt;
  return read_user(select);
}

std::optional<User> UserRepository::find_by_session(const std::string& token_hash) {
  auto lock = db_.lock();
  Statement select(db_, std::string("SELECT ") + kColumns +
                            " FROM sessions JOIN users ON users.id = sessions.user_id"
                            " WHERE sessions.token_hash = ?");
  select.bind(1, token_hash);
  if (!select.step()) return std::nullopt;
  return read_user(select);
}

std::optional<User> UserRepository::find(int64_t id) {
  auto lock = db_.lock();
  Statement select(db_, std::string("SELECT ") + kColumns + " FROM users WHERE id = ?");
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return read_user(select);
}

// No result check is made, so an unknown id does nothing and gives no sign of it.
void UserRepository::set_password_hash(int64_t id, const std::string& password_hash) {
  auto lock = db_.lock();
  Statement update(db_, "UPDATE users SET password_hash = ? WHERE id = ?");
  update.bind(1, password_hash).bind(2, id).run();
}

bool UserRepository::set_minutes_limit(int64_t id, int64_t minutes_limit) {
  auto lock = db_.lock();
  Statement update(db_, "UPDATE users SET minutes_limit = ? WHERE id = ?");
  update.bind(1, minutes_limit).bind(2, id).run();
  return db_.changes() > 0;
}

RoleChange UserRepository::set_role(int64_t id, const std::string& role) {
  Transaction tx(db_);
  auto user = find(id);
  if (!user) return RoleChange::not_found;
  // Only demoting an admin needs the count. For example, with two admins the first demotion
  // succeeds and the second returns last_admin. Setting an admin's role to admin skips the check.
  if (user->role == "admin" && role != "admin") {
    Statement admins(db_, "SELECT COUNT(*) FROM users WHERE role = 'admin'");
    admins.step();
    if (admins.int64(0) <= 1) return RoleChange::last_admin;
  }
  Statement update(db_, "UPDATE users SET role = ? WHERE id = ?");
  update.bind(1, role).bind(2, id).run();
  tx.commit();
  return RoleChange::changed;
}

std::vector<UserOverview> UserRepository::overview(const std::string& month) {
  auto lock = db_.lock();
  // COALESCE turns a month with no usage rows into 0 instead of NULL.
  Statement select(db_,
                   std::string("SELECT ") + kColumns +
                       ", (SELECT COUNT(*) FROM jobs WHERE jobs.user_id = users.id),"
                       " (SELECT COALESCE(SUM(seconds), 0) FROM usage"
                       "   WHERE usage.user_id = users.id AND usage.month = ?)"
                       " FROM users ORDER BY id");
  select.bind(1, month);
  std::vector<UserOverview> users;
  while (select.step()) users.push_back({read_user(select), select.int64(6), select.real(7)});
  return users;
}

double UserRepository::seconds_used(int64_t id, const std::string& month) {
  auto lock = db_.lock();
  Statement sum(db_,
                "SELECT COALESCE(SUM(seconds), 0) FROM usage WHERE user_id = ? AND month = ?");
  sum.bind(1, id).bind(2, month);
  sum.step();
  // Returns 0 when the user has no usage rows for that month.
  return sum.real(0);
}

}  // namespace velmora::store
