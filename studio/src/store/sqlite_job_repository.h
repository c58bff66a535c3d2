/*
 * Declares the SQLite JobRepository, which holds only a reference to a Database. That Database
 * must outlive it, and every repository that shares it is serialised through the database mutex.
 */
#pragma once

#include "store/job_repository.h"
#include "store/sqlite.h"

namespace velmora::store {

class SqliteJobRepository final : public JobRepository {
 public:
  explicit SqliteJobRepository(Database& db) : db_(db) {}

  // Returns the stored copies, with queued_action defaulted and the timestamps filled in.
  std::vector<JobRecord> create(std::vector<JobRecord> jobs) override;
  std::vector<JobRecord> list(int64_t user_id, std::optional<int64_t> project_id) override;
  std::optional<JobRecord> find(const std::string& id) override;
  std::optional<JobRecord> find_owned(int64_t user_id, const std::string& id) override;
  std::optional<std::string> owned_result(int64_t user_id, const std::string& id) override;
  bool remove(const std::string& id) override;
  // Atomically moves the oldest queued job to its starting status and returns it; nullopt when the
  // queue is empty.
  std::optional<JobRecord> claim_next_queued() override;
  bool update_progress(const std::string& id, const JobProgress& progress) override;
  bool write_outputs(const std::string& id, const JobOutputs& outputs) override;
  bool set_duration(const std::string& id, double seconds) override;
  bool complete(const std::string& id, const std::string& message) override;
  bool fail(const std::string& id, const std::string& error) override;
  bool cancel(const std::string& id, const std::string& message) override;
  RequeueOutcome requeue(const std::string& id, const std::string& action,
                         const std::vector<std::string>& allowed_from,
                         const std::optional<std::string>& restored_segment_ids,
                         const std::optional<std::string>& edit_plan) override;
  int requeue_interrupted() override;

 private:
  // A reference, not ownership.
  Database& db_;
};

}  // namespace velmora::store
