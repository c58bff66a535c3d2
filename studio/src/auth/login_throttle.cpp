/*
 * Throttles sign-ins with a mutex-guarded map from a key to its failure count and the time of the
 * first failure. The window starts at the first failure and is cleared when it expires or on
 * success.
 */
#include "auth/login_throttle.h"

namespace velmora::auth {

LoginThrottle::LoginThrottle(int max_failures, std::chrono::seconds window, Clock clock)
    : max_failures_(max_failures), window_(window), clock_(std::move(clock)) {}

long long LoginThrottle::wait_seconds(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  const auto elapsed = clock_() - it->second.first;
  // An expired entry is erased on lookup, so stale keys leave the map once they are asked about.
  if (elapsed >= window_) {
    failures_.erase(it);
    return 0;
  }
  if (it->second.count < max_failures_) return 0;
  // Rounds up. Example: with a 900 s window and 200.4 s elapsed, the wait is 700.
  const auto left = std::chrono::ceil<std::chrono::seconds>(window_ - elapsed);
  return left.count();
}

void LoginThrottle::record_failure(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  auto& entry = failures_[key];
  // A new window starts when there is no entry yet or the old window has run out.
  if (entry.count == 0 || now - entry.first >= window_) entry = {0, now};
  ++entry.count;
}

void LoginThrottle::record_success(const std::string& key) {
  std::lock_guard lock(mutex_);
  failures_.erase(key);
}

}  // namespace velmora::auth
