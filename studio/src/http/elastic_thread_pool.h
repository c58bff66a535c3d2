#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::http {

// Each keep-alive connection holds a thread while it waits for its next request, so the pool
// grows on demand up to a ceiling and idle threads leave again, keeping memory low at rest.
class ElasticThreadPool final : public httplib::TaskQueue {
 public:
  ElasticThreadPool(std::size_t min_threads, std::size_t max_threads,
                    std::chrono::seconds idle_timeout);
  ~ElasticThreadPool() override;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

 private:
  void work();

  std::size_t min_threads_;
  std::size_t max_threads_;
  std::chrono::seconds idle_timeout_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable all_done_;
  std::deque<std::function<void()>> tasks_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora::http
