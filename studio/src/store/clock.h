#pragma once

#include <string>

namespace velmora::store {

// UTC timestamp as ISO 8601 text, e.g. 2026-01-31T12:00:00Z.
std::string now_iso8601();
// The current UTC month as YYYY-MM: the period of the minute quota.
std::string current_month();

}  // namespace velmora::store
