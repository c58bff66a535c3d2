/*
 * Implements a task queue. enqueue starts a new detached worker only when the idle workers cannot
 * cover the queued tasks and the ceiling has not been reached; otherwise it wakes one waiting
 * worker. Workers start only on demand, so the pool can have fewer than min_threads_. shutdown
 * wakes everyone, and workers keep running until the queue is empty. shutdown then blocks until
 * the last worker has left.
 */
#include "http/elastic_thread_pool.h"

namespace velmora::http {

ElasticThreadPool::ElasticThreadPool(std::size_t min_threads, std::size_t max_threads,
                                     std::chrono::seconds idle_timeout)
    : min_threads_(min_threads), max_threads_(max_threads), idle_timeout_(idle_timeout) {}

ElasticThreadPool::~ElasticThreadPool() { shutdown(); }

void ElasticThreadPool::enqueue(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  if (idle_ >= tasks_.size() || threads_ >= max_threads_) {
    wake_.notify_one();
    return;
  }
  ++threads_;
  std::thread([this] { work(); }).detach();
}

void ElasticThreadPool::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  all_done_.wait(lock, [this] { return threads_ == 0; });
}

void ElasticThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (tasks_.empty()) {
      if (stopping_) break;
      ++idle_;
      const bool woken = wake_.wait_for(lock, idle_timeout_,
                                        [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      // A worker that times out leaves only while more than min_threads_ workers exist, so the
      // pool shrinks to that floor and no lower.
      if (!woken && threads_ > min_threads_) break;
      continue;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
  --threads_;
  if (threads_ == 0) all_done_.notify_all();
}

}  // namespace velmora::http
