#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/job_events.h"
#include "pipeline/cancel_token.hpp"
#include "services/job_service.h"
#include "store/job_repository.h"
#include "store/user_repository.h"

namespace velmora::pipeline {

// Worker threads that claim queued jobs from the store and run them through the stages.
class WorkerPool final : public jobs::JobEvents {
 public:
  WorkerPool(store::JobRepository& jobs, services::JobService& service, store::UserRepository& users,
             int workers);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues again what a stopped engine left running, then starts the threads.
  void start();
  // Stops running tools at once; their jobs stay in a running status and are queued on the next start.
  void stop();

  void job_queued(const std::string& job_id) override;
  void cancel_requested(const std::string& job_id) override;

 private:
  void work();
  void process(const store::JobRecord& job);
  void admit(const store::JobRecord& job, double seconds);

  store::JobRepository& jobs_;
  services::JobService& service_;
  store::UserRepository& users_;
  const int worker_count_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // Counts queue changes; each thread claims until the queue is empty whenever it sees a new count.
  unsigned long queue_changes_ = 1;
  std::map<std::string, std::shared_ptr<CancelToken>> running_;
  std::vector<std::thread> threads_;
};

}  // namespace velmora::pipeline
