#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::jobs {

// How aggressively a template cuts; the pipeline turns these into its pause detection and render.
struct ProcessingParams {
  double pause_threshold_db = 0;  // above the recording's own noise floor
  double min_pause_sec = 0;
  double margin_sec = 0;           // kept on each side of a cut
  double loudness_lufs = 0;        // integrated loudness target
  double cut_strength = 0;         // 0 keeps everything, 1 cuts every pause found
};

struct Template {
  std::string id;
  std::string name;
  std::string tagline;
  std::string description;
  ProcessingParams params;
};

const std::vector<Template>& builtin_templates();
std::optional<Template> find_template(const std::string& id);

// Publishing targets offered at upload.
bool is_output_target(const std::string& id);

}  // namespace velmora::jobs
