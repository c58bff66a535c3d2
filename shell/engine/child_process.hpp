#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace velmora::engine {

struct ChildOutcome {
  std::error_code start_error;  // set when the program could not be started or waited for
  bool exited_zero = false;     // false also for an end by a signal
  std::string standard_output;  // raw bytes
  std::string standard_error;   // raw bytes
};

// Runs argv[0] with the caller's environment and folder, standard input from the null device,
// reading both output streams to their end concurrently so neither pipe can fill up and stall.
ChildOutcome run_captured(const std::vector<std::string>& argv);

}  // namespace velmora::engine
