#include "store/migrations.h"

#include <string>
#include <vector>

namespace velmora::store {

namespace {

// version is the user_version value a database has once this step is applied; sql may hold several
// statements.
struct Migration {
  int version;
  const char* sql;
};

// Append only: a released step is never edited, a change is a new number.
const std::vector<Migration>& migrations() {
  // Deleting a project sets jobs.project_id to NULL but deletes that project's memories. usage is
  // keyed by job_id alone, so a job has at most one usage row, and that row does not go away with
  // the job.
  static const std::vector<Migration> all = {
      {1, R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin', 'user')),
  minutes_limit INTEGER NOT NULL CHECK (minutes_limit >= 0),
  created_at TEXT NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE projects (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX projects_user ON projects(user_id);
CREATE TABLE jobs (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  project_id INTEGER REFERENCES projects(id) ON DELETE SET NULL,
  title TEXT NOT NULL DEFAULT '',
  source_filename TEXT NOT NULL,
  source_name TEXT NOT NULL,
  status TEXT NOT NULL,
  stage TEXT NOT NULL DEFAULT '',
  message TEXT NOT NULL DEFAULT '',
  progress REAL NOT NULL DEFAULT 0,
  error TEXT NOT NULL DEFAULT '',
  duration_sec REAL,
  final_duration_sec REAL,
  output_target TEXT NOT NULL,
  template_id TEXT NOT NULL,
  prompt TEXT NOT NULL DEFAULT '',
  thumb_style TEXT NOT NULL DEFAULT '',
  style_image TEXT NOT NULL DEFAULT '',
  edit_plan TEXT NOT NULL DEFAULT '',
  result TEXT NOT NULL DEFAULT '',
  metadata TEXT NOT NULL DEFAULT '',
  transcript_final TEXT NOT NULL DEFAULT '',
  restored_segment_ids TEXT NOT NULL DEFAULT '[]',
  queued_action TEXT NOT NULL DEFAULT 'process',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX jobs_user ON jobs(user_id);
CREATE INDEX jobs_status ON jobs(status);
CREATE TABLE usage (
  job_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  month TEXT NOT NULL,
  seconds REAL NOT NULL
);
CREATE INDEX usage_user_month ON usage(user_id, month);
CREATE TABLE memories (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  project_id INTEGER REFERENCES projects(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX memories_user ON memories(user_id);
CREATE TABLE agent_messages (
  id INTEGER PRIMARY KEY,
  job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('user', 'assistant')),
  content TEXT NOT NULL,
  actions TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL
);
CREATE INDEX agent_messages_job ON agent_messages(job_id);
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  encrypted INTEGER NOT NULL DEFAULT 0
);
)sql"},
  };
  return all;
}

}  // namespace

int schema_version(Database& db) {
  // user_version is 0 on a fresh database, so step 1 runs.
  Statement version(db, "PRAGMA user_version");
  version.step();
  return static_cast<int>(version.int64(0));
}

void migrate(Database& db) {
  for (const auto& step : migrations()) {
    Transaction tx(db);
    // The check runs inside BEGIN IMMEDIATE, so a second process migrating at the same time waits,
    // then sees the raised version and skips; the transaction left uncommitted is rolled back
    // harmlessly.
    if (schema_version(db) >= step.version) continue;
    db.exec(step.sql);
    db.exec("PRAGMA user_version = " + std::to_string(step.version));
    tx.commit();
  }
}

}  // namespace velmora::store
