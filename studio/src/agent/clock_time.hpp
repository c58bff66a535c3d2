#pragma once

#include <string>
#include <vector>

#include "text.hpp"

namespace velmora::agent {

// Moments the user names, in seconds: "1:23", "1:02:05", "90 с", "1 хв 30 с", "at 42s", "25-й секунді".
std::vector<double> find_times(const Phrase& phrase);

// The clock the interface shows for a time: whole seconds, "m:ss" or "h:mm:ss".
std::string format_clock(double seconds);

}  // namespace velmora::agent
