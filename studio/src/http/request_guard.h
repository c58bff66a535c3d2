#pragma once

#include <string>
#include <vector>

namespace velmora::http {

// Host header value (with or without port) naming this machine's loopback.
bool is_loopback_host_header(const std::string& host);
bool is_loopback_address(const std::string& address);

class OriginPolicy {
 public:
  explicit OriginPolicy(std::vector<std::string> extra_origins);
  bool allows(const std::string& origin) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace velmora::http
