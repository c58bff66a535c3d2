/*
 * Writes sessions keyed by token hash. create adds a session for a user, and end_others deletes
 * every session of that user except the one with the kept hash.
 */
#include "store/session_repository.h"

#include "store/clock.h"

namespace velmora::store {

void SessionRepository::create(const std::string& token_hash, int64_t user_id) {
  auto lock = db_.lock();
  Statement insert(db_, "INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)");
  insert.bind(1, token_hash).bind(2, user_id).bind(3, now_iso8601()).run();
}

void SessionRepository::end_others(int64_t user_id, const std::string& kept_token_hash) {
  auto lock = db_.lock();
  // Only an exact hash match survives; a kept hash the user does not have ends all of their
  // sessions.
  Statement remove(db_, "DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?");
  remove.bind(1, user_id).bind(2, kept_token_hash).run();
}

}  // namespace velmora::store
