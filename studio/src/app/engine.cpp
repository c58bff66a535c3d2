/*
 * Readies the data folder and builds the Engine from a Config. prepare_data_dir creates the
 * folders, proves the folder writable and empties staging. The Engine constructor wires the
 * database, repositories and services, migrating the schema before the first repository is built.
 * It then re-queues jobs that an earlier stop interrupted.
 */
#include "app/engine.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "jobs/job_files.h"
#include "store/migrations.h"

namespace velmora::app {

namespace {
// These are passed to the LoginThrottle: 5 failures within 15 minutes make an account wait.
constexpr int kMaxFailedSignIns = 5;
constexpr std::chrono::minutes kSignInWindow{15};

// Migrates the database and returns it. This lets users_, the first member built after db_, be
// constructed against a migrated schema, which relies on the member order in engine.h.
store::Database& migrated(store::Database& db) {
  store::migrate(db);
  return db;
}
}  // namespace

void prepare_data_dir(const std::filesystem::path& data_dir) {
  const jobs::JobFiles files(data_dir);
  std::error_code error;
  for (const auto& dir : {data_dir, files.jobs_root(), files.staging_dir()}) {
    // The error_code overload turns a failure into a readable message instead of an unhandled
    // filesystem exception.
    std::filesystem::create_directories(dir, error);
    if (error) {
      throw std::runtime_error("cannot create data folder " + dir.string() + ": " +
                               error.message() + "; choose another with --data-dir");
    }
  }
  const auto probe = data_dir / ".write-test";
  {
    // Writes a small probe file, because a failed flush is the only proof of writability checked
    // here.
    std::ofstream out(probe);
    out << "ok";
    if (!out.flush()) {
      throw std::runtime_error("data folder " + data_dir.string() +
                               " is not writable; fix its permissions or choose another with "
                               "--data-dir");
    }
  }
  std::filesystem::remove(probe, error);
  // Every entry left in staging is removed; errors are ignored, so one stubborn entry does not
  // stop the start.
  for (const auto& entry : std::filesystem::directory_iterator(files.staging_dir(), error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

// Members are built in their declaration order in engine.h, not in the order written here, and
// each service holds references to members built before it.
Engine::Engine(const config::Config& config)
    : db_(config.data_dir / "velmora.db"),
      users_(migrated(db_)),
      sessions_(db_),
      projects_(db_),
      memories_(db_),
      settings_repository_(db_),
      job_repository_(db_),
      secret_box_(secrets::SecretBox::load(config.data_dir, config.secret_key)),
      throttle_(kMaxFailedSignIns, kSignInWindow),
      settings_(settings_repository_, secret_box_),
      accounts_(users_, sessions_, settings_, throttle_),
      project_service_(projects_),
      memory_service_(memories_),
      job_service_(job_repository_, projects_, memories_, accounts_, jobs::JobFiles(config.data_dir)),
      media_service_(job_repository_, jobs::JobFiles(config.data_dir)),
      admin_service_(users_),
      agent_messages_(db_),
      chat_service_(job_service_, memories_, agent_messages_, editor_model_),
      api_{accounts_, project_service_, memory_service_, job_service_,
           media_service_, settings_, admin_service_, chat_service_} {
  // Runs only after every member is wired.
  if (const int requeued = job_repository_.requeue_interrupted(); requeued > 0) {
    std::clog << "queued again " << requeued << " job(s) interrupted by the last stop\n";
  }
}

}  // namespace velmora::app
