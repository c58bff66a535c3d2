/*
 * Formats the current time in UTC with strftime, for timestamps and for month keys.
 */
#include "store/clock.h"

#include <ctime>

namespace velmora::store {

namespace {
std::string format_now(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // 32 bytes holds the 20-character timestamp or the 7-character month, plus the terminator.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &utc);
  return buffer;
}
}  // namespace

std::string now_iso8601() { return format_now("%Y-%m-%dT%H:%M:%SZ"); }
std::string current_month() { return format_now("%Y-%m"); }

}  // namespace velmora::store
