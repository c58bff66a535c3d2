/*
 * Reads and creates rows of the projects table under the database lock, always scoped by user id.
 * list answers a user's projects in ascending id order. create answers the new id with the given
 * name. find answers nothing when the project is missing or belongs to another user.
 */
#include "store/project_repository.h"

#include "store/clock.h"

namespace velmora::store {

std::vector<Project> ProjectRepository::list(int64_t user_id) {
  auto lock = db_.lock();
  Statement select(db_, "SELECT id, name FROM projects WHERE user_id = ? ORDER BY id");
  select.bind(1, user_id);
  std::vector<Project> projects;
  while (select.step()) projects.push_back({select.int64(0), select.text(1)});
  return projects;
}

Project ProjectRepository::create(int64_t user_id, const std::string& name) {
  auto lock = db_.lock();
  Statement insert(db_, "INSERT INTO projects (user_id, name, created_at) VALUES (?, ?, ?)");
  // created_at is stored but not returned, since Project has no field for it.
  insert.bind(1, user_id).bind(2, name).bind(3, now_iso8601()).run();
  return {db_.last_insert_id(), name};
}

std::optional<Project> ProjectRepository::find(int64_t user_id, int64_t project_id) {
  auto lock = db_.lock();
  Statement select(db_, "SELECT id, name FROM projects WHERE id = ? AND user_id = ?");
  select.bind(1, project_id).bind(2, user_id);
  if (!select.step()) return std::nullopt;
  return Project{select.int64(0), select.text(1)};
}

}  // namespace velmora::store
