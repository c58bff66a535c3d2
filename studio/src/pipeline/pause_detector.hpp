#pragma once

#include <vector>

#include "loudness_envelope.hpp"

namespace velmora::pipeline {

struct Pause {
  double start = 0;
  double end = 0;
};

struct PauseReport {
  double noise_floor_db = LoudnessEnvelope::kFloorDb;
  double speech_level_db = LoudnessEnvelope::kFloorDb;
  double threshold_db = LoudnessEnvelope::kFloorDb;
  std::vector<Pause> pauses;
};

// The recording's own quiet level, which pauses and noise reduction are measured against.
double noise_floor_db(const LoudnessEnvelope& envelope);

// Quiet stretches of at least `min_pause` seconds, judged against the recording's own noise floor
// (not a fixed level), so a noisy room and a studio booth are cut alike. Times are shifted by
// `offset`, where the sound starts on the file's timeline.
PauseReport find_pauses(const LoudnessEnvelope& envelope, double threshold_above_floor_db, double min_pause,
                        double offset = 0);

}  // namespace velmora::pipeline
