#pragma once

#include <string>
#include <string_view>

namespace velmora::pipeline {

// Loudness a publishing target expects: integrated LUFS, the true-peak ceiling and the tolerance.
struct LoudnessTarget {
  std::string id;
  double integrated_lufs = -14;
  double true_peak_db = -1;
  double tolerance_lu = 1.5;
};

// Unknown ids get the "youtube" levels, the form's default.
const LoudnessTarget& loudness_target(std::string_view output_target);

}  // namespace velmora::pipeline
