#pragma once

#include <string>
#include <vector>

namespace velmora::agent {

// A cut of the job's edit plan; times on the source timeline, kind one of pause, filler, event, mixed.
struct Segment {
  std::string id;
  double start = 0;
  double end = 0;
  std::string kind;
  bool restored = false;
};

// What the editor knows of a job when it reads a message.
struct JobContext {
  bool has_edit_plan = false;
  std::vector<Segment> segments;
  double original_duration = 0;
  double final_duration = 0;
  std::string project_id;  // empty when the job belongs to no project
};

}  // namespace velmora::agent
