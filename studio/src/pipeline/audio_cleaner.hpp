#pragma once

#include <filesystem>

#include "cancel_token.hpp"
#include "ffmpeg_call.hpp"
#include "output_targets.hpp"

namespace velmora::pipeline {

// Local cleaning of the whole recording's sound: rumble high-pass, spectral denoise tuned to the
// measured noise floor, and loudness brought to the target's level. Writes a lossless file.
void clean_audio(const std::filesystem::path& source, double noise_floor_db, const LoudnessTarget& target,
                 double duration, const std::filesystem::path& output, const StepProgress& progress,
                 CancelToken& cancel);

}  // namespace velmora::pipeline
