/*
 * Turns an edit plan into the intervals of the source that are kept. Segments that are not
 * restored are clamped to the media, sorted and merged into cuts, then snapped to the frame grid,
 * and the gaps between cuts become the keeps. final_duration sums the keeps, and to_final maps a
 * source time into the output by adding up the lengths of the keeps before it.
 */
#include "timeline.hpp"

#include <algorithm>
#include <cmath>

#include "pipeline_error.hpp"

namespace velmora::pipeline {

Timeline Timeline::from_plan(const EditPlan& plan, double duration, int frame_rate) {
  std::vector<Interval> cuts;
  for (const auto& s : plan.segments) {
    double start = std::clamp(s.start, 0.0, duration);
    double end = std::clamp(s.end, 0.0, duration);
    if (!s.restored && end > start) cuts.push_back({start, end});
  }
  std::sort(cuts.begin(), cuts.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
  std::vector<Interval> merged;
  for (const auto& c : cuts) {
    // Overlapping or touching cuts merge, so [1, 3] and [2, 5] become [1, 5].
    if (!merged.empty() && c.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, c.end);
    } else {
      merged.push_back(c);
    }
  }

  // Each cut is snapped so that the total removed stays within half a frame of the plan, however many cuts.
  auto frames = [frame_rate](double t) { return std::round(t * frame_rate); };
  double exact_removed = 0;
  double snapped_frames = 0;
  std::vector<Interval> snapped;
  for (const auto& c : merged) {
    exact_removed += c.end - c.start;
    double start = frames(c.start) / frame_rate;
    // Each cut's length in frames comes from the rounded running total, not its own rounding. At
    // 30 fps, three cuts of 0.05 s (1.5 frames each) get 2, 1 and 2 frames, for 5 frames against
    // 4.5 exact.
    double length_frames = frames(exact_removed) - snapped_frames;
    // A cut that reaches the end of the media stays pinned to duration.
    double end = c.end >= duration ? duration : std::min(duration, start + length_frames / frame_rate);
    snapped_frames += length_frames;
    // Snapping can pull a start back before the previous cut's end, so it is clamped, and a cut
    // left empty is dropped.
    if (!snapped.empty()) start = std::max(start, snapped.back().end);
    if (end > start) snapped.push_back({start, end});
  }

  Timeline timeline;
  // Keeps shorter than half a frame are dropped, and their time goes to the neighbouring cuts.
  const double min_keep = 0.5 / frame_rate;
  double cursor = 0;
  for (const auto& cut : snapped) {
    if (cut.start - cursor >= min_keep) timeline.keeps_.push_back({cursor, cut.start});
    cursor = std::max(cursor, cut.end);
  }
  if (duration - cursor >= min_keep) timeline.keeps_.push_back({cursor, duration});
  // If nothing is left, this throws output_invalid with a user-facing message.
  if (timeline.keeps_.empty()) {
    throw PipelineError(PipelineErrc::output_invalid,
                        "Після вирізання нічого не залишилось — відновіть хоча б один сегмент");
  }
  return timeline;
}

double Timeline::final_duration() const {
  double total = 0;
  for (const auto& k : keeps_) total += k.end - k.start;
  return total;
}

// A time inside a cut returns the offset reached so far, which is the join point. A time after the
// last keep returns the full final duration.
double Timeline::to_final(double source_time) const {
  double offset = 0;
  for (const auto& k : keeps_) {
    if (source_time < k.start) return offset;
    if (source_time <= k.end) return offset + (source_time - k.start);
    offset += k.end - k.start;
  }
  return offset;
}

}  // namespace velmora::pipeline
