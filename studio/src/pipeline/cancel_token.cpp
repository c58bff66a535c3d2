/*
 * Guards a cancelled flag and the process group of the running tool with one mutex. cancel sets
 * the flag and kills any attached group, attach refuses once cancelled, and throw_if_cancelled
 * turns the flag into a PipelineError.
 */
#include "cancel_token.hpp"

#include <csignal>

#include "pipeline_error.hpp"

namespace velmora::pipeline {

void CancelToken::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  // A negative pid makes kill signal the whole group; zero means no group is attached.
  if (group_ > 0) ::kill(-group_, SIGKILL);
}

bool CancelToken::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool CancelToken::attach(pid_t process_group) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  group_ = process_group;
  return true;
}

void CancelToken::detach() {
  std::lock_guard lock(mutex_);
  group_ = 0;
}

void CancelToken::throw_if_cancelled() const {
  if (cancelled()) throw PipelineError(PipelineErrc::cancelled, "Обробку скасовано");
}

}  // namespace velmora::pipeline
