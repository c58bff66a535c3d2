/*
 * Decides whether a request comes from this machine and from an allowed origin. Address checks
 * parse IPv4 or IPv6 literals. Host-header checks strip an optional port and trailing dot before
 * comparing. OriginPolicy matches an Origin value exactly against a fixed list.
 */
#include "http/request_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace velmora::http {

namespace {
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

bool is_loopback_address(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool is_loopback_host_header(const std::string& header) {
  std::string host = lower(header);
  // In bracketed IPv6 form only nothing, or ":" followed by digits, may follow "]". So
  // "[::1]:8080" passes, while "[::1]:" and "[::1]x" fail.
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return false;
    const auto rest = host.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || rest.size() == 1 ||
                          !std::all_of(rest.begin() + 1, rest.end(), ::isdigit))) {
      return false;
    }
    return is_loopback_address(host.substr(1, close - 1));
  }
  // Without brackets the first colon starts the port. A bare "::1" therefore fails, because its
  // port part ":1" is not all digits.
  if (const auto colon = host.find(':'); colon != std::string::npos) {
    const auto port = host.substr(colon + 1);
    if (port.empty() || !std::all_of(port.begin(), port.end(), ::isdigit)) return false;
    host.resize(colon);
  }
  // A fully qualified "localhost." is treated as "localhost".
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host == "localhost" || is_loopback_address(host);
}

OriginPolicy::OriginPolicy(std::vector<std::string> extra_origins)
    : origins_(std::move(extra_origins)) {
  // The built-in origin is added after the extras, so it is allowed whatever the configuration
  // holds.
  origins_.push_back("velmora://localhost");
}

bool OriginPolicy::allows(const std::string& origin) const {
  // An absent (empty) Origin is never allowed, and the comparison is exact and case-sensitive.
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace velmora::http
