#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cancel_token.hpp"
#include "output_targets.hpp"

namespace velmora::pipeline {

// What was measured on the finished file's sound.
struct SoundMeasurement {
  std::optional<double> integrated_lufs;
  std::optional<double> true_peak_db;
  std::optional<double> sample_peak_db;
  double leading_silence = 0;
  double trailing_silence = 0;
  double duration = 0;
};

struct QualityCheck {
  bool ok = false;
  std::string check;
  std::string detail;
};

SoundMeasurement measure_result(const std::filesystem::path& video, CancelToken& cancel);

// The gates: loudness and true peak against the target, clipping, silence at the ends, and the
// final length against the plan (within one frame).
std::vector<QualityCheck> judge_quality(const SoundMeasurement& m, const LoudnessTarget& target,
                                        double planned_duration, int frame_rate);

nlohmann::json to_json(const std::vector<QualityCheck>& checks);

}  // namespace velmora::pipeline
