#pragma once

#include <sys/types.h>

#include <mutex>

namespace velmora::pipeline {

// Shared by the worker running a job and whoever may stop it; kills the running tool's whole group.
class CancelToken {
 public:
  void cancel();
  bool cancelled() const;
  // Returns false when cancellation came first; the caller then stops the group itself.
  bool attach(pid_t process_group);
  void detach();
  void throw_if_cancelled() const;

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  pid_t group_ = 0;
};

}  // namespace velmora::pipeline
