#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::pipeline {

// A processing template: how eagerly pauses are cut and how much breath stays around speech.
struct EditTemplate {
  std::string id;
  std::string name;
  std::string tagline;
  std::string description;
  double min_pause = 0.8;                 // seconds of quiet before it counts as a pause
  double threshold_above_floor_db = 12;   // how far above the recording's noise floor quiet ends
  double keep_before_speech = 0.15;       // seconds left before speech resumes
  double keep_after_speech = 0.2;         // seconds left after speech stops
};

const std::vector<EditTemplate>& edit_templates();

// Unknown ids fall back to "youtube_longform", the form's default.
const EditTemplate& find_edit_template(std::string_view id);

}  // namespace velmora::pipeline
