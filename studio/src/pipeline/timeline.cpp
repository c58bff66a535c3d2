#include "timeline.hpp"

#include <algorithm>
#include <cmath>

#include "pipeline_error.hpp"

namespace velmora::pipeline {

Timeline Timeline::from_plan(const EditPlan& plan, double duration, int frame_rate) {
  auto snap = [frame_rate](double t) { return std::round(t * frame_rate) / frame_rate; };
  std::vector<Interval> cuts;
  for (const auto& s : plan.segments) {
    if (s.restored) continue;
    double start = std::clamp(snap(s.start), 0.0, duration);
    double end = s.end >= duration ? duration : std::clamp(snap(s.end), 0.0, duration);
    if (end > start) cuts.push_back({start, end});
  }
  std::sort(cuts.begin(), cuts.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });

  Timeline timeline;
  const double min_keep = 0.5 / frame_rate;
  double cursor = 0;
  for (const auto& cut : cuts) {
    if (cut.start - cursor >= min_keep) timeline.keeps_.push_back({cursor, cut.start});
    cursor = std::max(cursor, cut.end);
  }
  if (duration - cursor >= min_keep) timeline.keeps_.push_back({cursor, duration});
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
