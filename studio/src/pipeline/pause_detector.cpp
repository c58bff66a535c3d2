/*
 * Finds pauses in a loudness envelope against levels measured in that same recording. The noise
 * floor is the 10th-percentile frame, never below -72 dB, and the speech level is the 95th
 * percentile. The quiet threshold sits the requested amount above the floor, but never more than
 * half the gap between the two. Runs of frames below the threshold that last long enough become
 * pauses.
 */
#include "pause_detector.hpp"

#include <algorithm>

namespace velmora::pipeline {
namespace {

// Below this spread between quiet and speech there is nothing to tell apart.
constexpr double kMinDynamicRangeDb = 6;
// Quieter than this is silence whatever the recording; lossy codecs leave traces below it.
constexpr double kLowestFloorDb = -72;

// The vector is taken by value because nth_element reorders it. The index rounds down, so 0.10 of
// 101 frames picks index 10.
double percentile(std::vector<float> values, double fraction) {
  if (values.empty()) return LoudnessEnvelope::kFloorDb;
  auto index = static_cast<std::size_t>(fraction * (values.size() - 1));
  std::nth_element(values.begin(), values.begin() + index, values.end());
  return values[index];
}

}  // namespace

double noise_floor_db(const LoudnessEnvelope& envelope) {
  return std::max(kLowestFloorDb, percentile(envelope.frame_db, 0.10));
}

PauseReport find_pauses(const LoudnessEnvelope& envelope, double threshold_above_floor_db, double min_pause,
                        double offset) {
  PauseReport report;
  report.noise_floor_db = noise_floor_db(envelope);
  report.speech_level_db = percentile(envelope.frame_db, 0.95);
  double range = report.speech_level_db - report.noise_floor_db;
  // With a floor of -60, speech at -20 and 25 requested, the step is min(25, 20) and the threshold
  // is -40.
  report.threshold_db = report.noise_floor_db + std::min(threshold_above_floor_db, range / 2);
  // The report keeps its levels but holds no pauses when quiet and speech are too close.
  if (range < kMinDynamicRangeDb) return report;

  const auto& frames = envelope.frame_db;
  const double step = LoudnessEnvelope::kFrameSeconds;
  std::size_t i = 0;
  while (i < frames.size()) {
    if (frames[i] >= report.threshold_db) {
      ++i;
      continue;
    }
    std::size_t begin = i;
    while (i < frames.size() && frames[i] < report.threshold_db) ++i;
    double start = begin * step;
    double end = i == frames.size() ? envelope.seconds() : i * step;
    // Frame indexes become seconds, then shift onto the file's timeline.
    if (end - start >= min_pause) report.pauses.push_back({start + offset, end + offset});
  }
  return report;
}

}  // namespace velmora::pipeline
