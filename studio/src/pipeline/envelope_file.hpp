#pragma once

#include <filesystem>

#include "loudness_envelope.hpp"

namespace velmora::pipeline {

// The analysis decode is kept, so planning again never decodes the recording again.
void save_envelope(const LoudnessEnvelope& envelope, const std::filesystem::path& file);
LoudnessEnvelope load_envelope(const std::filesystem::path& file);

}  // namespace velmora::pipeline
