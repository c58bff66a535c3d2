/*
 * Runs queued jobs on a fixed set of threads: each thread sleeps on a condition variable until the
 * queue-change counter moves, then claims jobs from the store one at a time until none is left.
 * Every claimed job gets its own cancel token, kept in running_ under the mutex so
 * cancel_requested and stop can reach it; the token also trips when a progress write to the store
 * fails. process turns the stored job into a JobSpec, runs it with a quota check for admission,
 * and writes outputs or a failure back to the store. start must run before jobs are taken, and
 * stop, also run by the destructor, unhooks the pool from the service before joining the threads.
 */
#include "pipeline/worker/worker_pool.hpp"

#include <cmath>
#include <iostream>

#include "jobs/job_status.h"
#include "pipeline/job_runner.hpp"
#include "pipeline/pipeline_error.hpp"
#include "store/clock.h"

namespace velmora::pipeline {
namespace {

// Store writes that find the job no longer active (cancelled, removed) stop the run.
class StoreReporter final : public JobReporter {
 public:
  StoreReporter(store::JobRepository& jobs, std::string id, CancelToken& cancel)
      : jobs_(jobs), id_(std::move(id)), cancel_(cancel) {}

  // A false return from update_progress means the store no longer treats the job as active;
  // cancelling the token lets the running stages notice and end the run as cancelled.
  void report(std::string_view stage, const std::string& message, double progress) override {
    std::string key(stage);
    if (!jobs_.update_progress(id_, {key, key, message, progress})) cancel_.cancel();
  }

 private:
  store::JobRepository& jobs_;
  std::string id_;
  CancelToken& cancel_;
};

// Picks which stages run from the action the job was queued with; any action other than rerender
// or metadata regeneration, including an empty one, means a full run.
RunMode mode_of(const store::JobRecord& job) {
  if (job.queued_action == jobs::kActionRerender) return RunMode::rerender;
  if (job.queued_action == jobs::kActionRegenerateMetadata) return RunMode::metadata;
  return RunMode::full;
}

JobSpec spec_from(const services::JobSettings& settings) {
  const auto& job = settings.job;
  const auto& params = settings.template_.params;
  JobSpec spec;
  spec.folder = settings.dir;
  spec.source_file = job.source_name;
  // A job with an empty title falls back to the uploaded file name.
  spec.title = job.title.empty() ? job.source_filename : job.title;
  // margin_sec fills both of the last two cut template fields.
  spec.cut_template = {params.min_pause_sec, params.pause_threshold_db, params.margin_sec, params.margin_sec};
  spec.prompt = job.prompt;
  for (const auto& memory : settings.memories) spec.memories.push_back(memory.content);
  spec.output_target = job.output_target;
  spec.mode = mode_of(job);
  // Restored ids arrive as JSON; strings are kept as they are and numbers as their JSON text, so 7
  // becomes "7". Any other value is skipped.
  for (const auto& id : settings.restored_segment_ids) {
    if (id.is_string()) spec.restored_ids.insert(id.get<std::string>());
    if (id.is_number()) spec.restored_ids.insert(id.dump());
  }
  return spec;
}

}  // namespace

WorkerPool::WorkerPool(store::JobRepository& jobs, services::JobService& service, store::UserRepository& users,
                       int workers)
    : jobs_(jobs), service_(service), users_(users), worker_count_(workers) {}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::start() {
  // Requeueing happens before any thread starts, so jobs left running by an earlier stop can be
  // claimed on the first wake.
  int requeued = jobs_.requeue_interrupted();
  if (requeued > 0) std::clog << "pipeline: queued again " << requeued << " interrupted job(s)\n";
  // Registering the pool is what makes new uploads and cancellations reach job_queued and
  // cancel_requested.
  service_.set_events(this);
  for (int i = 0; i < worker_count_; ++i) threads_.emplace_back([this] { work(); });
}

void WorkerPool::stop() {
  // Unhooking first keeps the service from calling into the pool while it shuts down.
  service_.set_events(nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Tokens are cancelled under the same lock that process takes to check stopping_, so no job
    // can be registered in running_ after this loop and escape cancellation.
    for (auto& [id, token] : running_) token->cancel();
  }
  wake_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  // Clearing the joined threads means a second stop, such as the destructor's after an explicit
  // one, has no threads left to join.
  threads_.clear();
}

void WorkerPool::job_queued(const std::string&) {
  {
    std::lock_guard lock(mutex_);
    // The job id is not needed: any change just makes waiting threads claim from the store again.
    ++queue_changes_;
  }
  wake_.notify_all();
}

void WorkerPool::cancel_requested(const std::string& job_id) {
  std::lock_guard lock(mutex_);
  if (auto it = running_.find(job_id); it != running_.end()) it->second->cancel();
}

void WorkerPool::work() {
  // seen starts at 0 while queue_changes_ starts at 1, so each thread claims once right after
  // start without waiting for a notification.
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || queue_changes_ != seen; });
      if (stopping_) return;
      seen = queue_changes_;
    }
    try {
      // Claiming is done by the store, one job per call; the loop drains the queue before the
      // thread sleeps again.
      while (auto job = jobs_.claim_next_queued()) {
        process(*job);
        std::lock_guard lock(mutex_);
        // Stopping is checked between jobs, so a thread ends after its current job rather than
        // claiming another.
        if (stopping_) return;
      }
    } catch (const std::exception& e) {
      // A store failure must not end the thread; the next queued job wakes it again.
      std::clog << "pipeline: job store failed: " << e.what() << "\n";
    }
  }
}

// Called by the pipeline once the recording length is known. Example: 50 minutes used this month,
// a limit of 60 and a 12.5-minute recording give 62.5 > 60, so the job fails with a message of 13
// minutes against 10 left.
void WorkerPool::admit(const store::JobRecord& job, double seconds) {
  // A job counted before (a retry) has its minutes already; only new minutes are checked.
  if (!job.duration_sec) {
    // A job whose owner is not found is admitted without a quota check.
    if (const auto owner = users_.find(job.user_id)) {
      double used_minutes = users_.seconds_used(owner->id, store::current_month()) / 60.0;
      double limit = static_cast<double>(owner->minutes_limit);
      if (used_minutes + seconds / 60.0 > limit) {
        throw PipelineError(PipelineErrc::quota_exceeded,
                            "Запис триває " + std::to_string(static_cast<int>(std::ceil(seconds / 60.0))) +
                                " хв, а до кінця місячного ліміту лишилось " +
                                std::to_string(static_cast<int>(std::max(0.0, std::floor(limit - used_minutes)))) +
                                " хв. Зверніться до адміністратора, щоб збільшити ліміт.");
      }
    }
  }
  // Storing the duration is what marks the minutes as counted; a false return means the job is no
  // longer active, so the run stops as cancelled.
  if (!jobs_.set_duration(job.id, seconds)) {
    throw PipelineError(PipelineErrc::cancelled, "Обробку скасовано");
  }
}

void WorkerPool::process(const store::JobRecord& job) {
  auto token = std::make_shared<CancelToken>();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // The token is registered before the run so cancel_requested and stop can reach it; a job
    // claimed after stop began is not run.
    running_[job.id] = token;
  }
  // Forget removes the token from running_ on every exit path, including exceptions.
  struct Forget {
    WorkerPool& pool;
    const std::string& id;
    ~Forget() {
      std::lock_guard lock(pool.mutex_);
      pool.running_.erase(id);
    }
  } forget{*this, job.id};
  std::clog << "pipeline: job " << job.id << " started (" << job.queued_action << ")\n";
  try {
    services::JobSettings settings = service_.settings_for(job);
    JobSpec spec = spec_from(settings);
    JobServices services;
    services.admit = [&](double seconds) { admit(job, seconds); };
    StoreReporter reporter(jobs_, job.id, *token);
    JobOutcome out = run_job(spec, services, reporter, *token);
    store::JobOutputs outputs{out.edit_plan.dump(), out.result.dump(), out.metadata.dump(),
                              out.transcript_final.dump(), out.final_duration_sec};
    // If either write fails the job was cancelled or removed meanwhile, and it is not logged as
    // completed.
    if (jobs_.write_outputs(job.id, outputs) && jobs_.complete(job.id, out.message)) {
      std::clog << "pipeline: job " << job.id << " completed\n";
    }
  } catch (const PipelineError& e) {
    // Cancellation writes no failure and leaves the job's stored status as it is.
    if (e.kind() == PipelineErrc::cancelled) {
      std::clog << "pipeline: job " << job.id << " stopped\n";
    } else {
      std::clog << "pipeline: job " << job.id << " failed: " << e.what() << "\n";
      jobs_.fail(job.id, e.job_error());
    }
  } catch (const std::exception& e) {
    std::clog << "pipeline: job " << job.id << " failed: " << e.what() << "\n";
    // Any other exception is stored as a failure with a generic prefix and the message passed
    // through without_folders.
    jobs_.fail(job.id, "Внутрішня помилка обробки: " + without_folders(e.what()));
  }
}

}  // namespace velmora::pipeline
