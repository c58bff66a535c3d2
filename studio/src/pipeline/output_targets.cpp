/*
 * Maps an output target id to its loudness levels from a fixed table of four entries.
 */
#include "output_targets.hpp"

#include <array>

namespace velmora::pipeline {

const LoudnessTarget& loudness_target(std::string_view output_target) {
  static const std::array<LoudnessTarget, 4> targets{{
      {"youtube", -14, -1.0, 1.5},
      {"podcast", -16, -1.0, 1.5},
      {"course", -16, -1.5, 1.5},
      {"archive", -23, -2.0, 1.5},
  }};
  for (const auto& t : targets) {
    if (t.id == output_target) return t;
  }
  // An id that matches no entry exactly gets the first entry.
  return targets.front();
}

}  // namespace velmora::pipeline
