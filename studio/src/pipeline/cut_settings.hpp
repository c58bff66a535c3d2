#pragma once

#include <string>
#include <string_view>
#include <vector>


namespace velmora::pipeline {

// How a processing template cuts, before the user's wishes adjust it.
struct CutTemplate {
  double min_pause = 0.8;                // seconds of quiet before it counts as a pause
  double threshold_above_floor_db = 12;  // how far above the recording's noise floor quiet ends
  double keep_before_speech = 0.15;      // seconds left before speech resumes
  double keep_after_speech = 0.2;        // seconds left after speech stops
};

enum class CutStrength { gentle, normal, dense, none };

struct CutSettings {
  double min_pause = 0.8;
  double threshold_above_floor_db = 12;
  double keep_before_speech = 0.15;
  double keep_after_speech = 0.2;
  CutStrength strength = CutStrength::normal;
};

// The user's wishes win over their remembered style; both only adjust the template.
CutStrength strength_from_wishes(std::string_view prompt, const std::vector<std::string>& memories);

CutSettings cut_settings(const CutTemplate& base, CutStrength strength);

}  // namespace velmora::pipeline
