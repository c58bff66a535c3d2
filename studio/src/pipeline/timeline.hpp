#pragma once

#include <vector>

#include "edit_plan.hpp"

namespace velmora::pipeline {

struct Interval {
  double start = 0;
  double end = 0;
};

// What the render keeps, on the source timeline. Joins sit on the frame grid, so each kept piece
// holds a whole number of frames and the sound, cut at the same times, cannot drift from the picture.
class Timeline {
 public:
  static Timeline from_plan(const EditPlan& plan, double duration, int frame_rate);

  const std::vector<Interval>& keeps() const { return keeps_; }
  double final_duration() const;
  // Where a source time lands in the final video; times inside a cut land on the join.
  double to_final(double source_time) const;

 private:
  std::vector<Interval> keeps_;
};

}  // namespace velmora::pipeline
