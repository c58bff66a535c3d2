#pragma once

#include <filesystem>
#include <vector>

#include "cancel_token.hpp"
#include "ffmpeg_call.hpp"

namespace velmora::pipeline {

// Loudness of the sound in short frames: the one decode of the recording that analysis needs.
struct LoudnessEnvelope {
  static constexpr int kSampleRate = 16000;
  static constexpr int kFrameSamples = 160;
  static constexpr double kFrameSeconds = double(kFrameSamples) / kSampleRate;
  static constexpr double kFloorDb = -100.0;

  std::vector<float> frame_db;  // RMS per frame, dBFS, never below kFloorDb

  double loudest_db() const;

  double seconds() const { return frame_db.size() * kFrameSeconds; }
};

// Decodes the first sound stream to mono 16-bit PCM and folds it into the envelope on the fly.
LoudnessEnvelope decode_envelope(const std::filesystem::path& media, double duration, const StepProgress& progress,
                                 CancelToken& cancel);

}  // namespace velmora::pipeline
