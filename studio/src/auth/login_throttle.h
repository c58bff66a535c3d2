#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace velmora::auth {

// Counts failed sign-ins per account; after too many within the window the account waits.
class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  LoginThrottle(int max_failures, std::chrono::seconds window,
                Clock clock = [] { return std::chrono::steady_clock::now(); });

  // Seconds left to wait, or 0 when an attempt may be made.
  long long wait_seconds(const std::string& key);
  void record_failure(const std::string& key);
  void record_success(const std::string& key);

 private:
  struct Failures {
    int count = 0;
    std::chrono::steady_clock::time_point first;
  };
  int max_failures_;
  std::chrono::seconds window_;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Failures> failures_;
};

}  // namespace velmora::auth
