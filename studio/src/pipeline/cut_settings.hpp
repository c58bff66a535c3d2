#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edit_templates.hpp"

namespace velmora::pipeline {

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

CutSettings cut_settings(const EditTemplate& base, CutStrength strength);

}  // namespace velmora::pipeline
