/*
 * Declares the service behind job requests. Each public call takes the acting user and a job or
 * project id, and works through the job, project and memory repositories and the account service,
 * all held by reference, plus a JobFiles value it owns. JobSettings bundles what settings_for
 * gathers for a worker from one stored record. The events pointer starts null and is set through
 * an atomic, so setting it and reading it may happen on different threads.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jobs/job_events.h"
#include "jobs/job_files.h"
#include "jobs/templates.h"
#include "jobs/upload_receiver.h"
#include "services/account_service.h"
#include "store/job_repository.h"
#include "store/memory_repository.h"
#include "store/project_repository.h"

namespace velmora::services {

// Everything a worker needs to process a job.
struct JobSettings {
  store::JobRecord job;
  jobs::Template template_;
  std::vector<store::Memory> memories;  // the user's general ones and those of the job's project
  // Starts as an empty JSON array rather than null, so code that iterates it needs no null check.
  nlohmann::json restored_segment_ids = nlohmann::json::array();
  std::filesystem::path dir;
  std::filesystem::path source;
  std::optional<std::filesystem::path> style_image;
};

class JobService {
 public:
  // The repositories and the account service are kept as references and must outlive this service;
  // files is moved in and owned.
  JobService(store::JobRepository& jobs, store::ProjectRepository& projects,
             store::MemoryRepository& memories, AccountService& accounts, jobs::JobFiles files)
      : jobs_(jobs), projects_(projects), memories_(memories), accounts_(accounts),
        files_(std::move(files)) {}

  // Workers attach here; until then new jobs wait in the queue.
  void set_events(jobs::JobEvents* events) { events_.store(events); }

  void check_quota(const store::User& user);
  // Answers a list of records, so one upload may yield more than one job.
  std::vector<store::JobRecord> create(const store::User& user, jobs::UploadReceiver& upload);
  std::vector<store::JobRecord> list(const store::User& user, const std::string& project_id);
  store::JobRecord get(const store::User& user, const std::string& job_id);
  void cancel(const store::User& user, const std::string& job_id);
  void retry(const store::User& user, const std::string& job_id);
  void remove(const store::User& user, const std::string& job_id);
  void rerender(const store::User& user, const std::string& job_id,
                const nlohmann::json& restored_segment_ids);
  void regenerate_metadata(const store::User& user, const std::string& job_id);

  // Takes a record that has already been read, rather than an id.
  JobSettings settings_for(const store::JobRecord& job);
  const jobs::JobFiles& files() const { return files_; }

 private:
  std::optional<int64_t> owned_project(const store::User& user, const std::string& project_id);
  // The job has been read for its owner already.
  void queue_again(const store::JobRecord& job, std::string_view action,
                   const std::vector<std::string>& allowed_from, const std::string& refusal,
                   const std::optional<std::string>& restored = std::nullopt,
                   const std::optional<std::string>& edit_plan = std::nullopt);
  void notify_queued(const std::string& job_id);
  void notify_cancel(const std::string& job_id);

  store::JobRepository& jobs_;
  store::ProjectRepository& projects_;
  store::MemoryRepository& memories_;
  AccountService& accounts_;
  jobs::JobFiles files_;
  // Null until set_events runs; the atomic makes a store there and a load elsewhere free of data
  // races.
  std::atomic<jobs::JobEvents*> events_{nullptr};
};

}  // namespace velmora::services
