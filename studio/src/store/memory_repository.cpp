/*
 * Reads, adds and deletes rows of the memories table, each call under the database lock. A memory
 * belongs to a user and may also belong to a project. list answers all of a user's memories in
 * ascending id order, add answers the row it wrote with its new id, and remove matches on both id
 * and user.
 */
#include "store/memory_repository.h"

#include "store/clock.h"

namespace velmora::store {

std::vector<Memory> MemoryRepository::list(int64_t user_id) {
  auto lock = db_.lock();
  Statement select(db_,
                   "SELECT id, project_id, kind, content, created_at FROM memories"
                   " WHERE user_id = ? ORDER BY id");
  select.bind(1, user_id);
  std::vector<Memory> memories;
  while (select.step()) {
    memories.push_back({select.int64(0), select.optional_int64(1), select.text(2), select.text(3),
                        select.text(4)});
  }
  return memories;
}

Memory MemoryRepository::add(int64_t user_id, std::optional<int64_t> project_id,
                             const std::string& kind, const std::string& content) {
  auto lock = db_.lock();
  const std::string created_at = now_iso8601();
  Statement insert(db_,
                   "INSERT INTO memories (user_id, project_id, kind, content, created_at)"
                   " VALUES (?, ?, ?, ?, ?)");
  // An absent project_id binds SQL NULL, making a general memory.
  insert.bind(1, user_id).bind(2, project_id).bind(3, kind).bind(4, content).bind(5, created_at);
  insert.run();
  // The new id is the connection's last insert rowid, read before the lock goes out of scope.
  return {db_.last_insert_id(), project_id, kind, content, created_at};
}

bool MemoryRepository::remove(int64_t user_id, int64_t memory_id) {
  auto lock = db_.lock();
  Statement remove(db_, "DELETE FROM memories WHERE id = ? AND user_id = ?");
  remove.bind(1, memory_id).bind(2, user_id).run();
  // A count of zero covers both a missing id and a memory that belongs to another user.
  return db_.changes() > 0;
}

}  // namespace velmora::store
