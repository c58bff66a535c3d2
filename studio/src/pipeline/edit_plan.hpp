#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cut_settings.hpp"
#include "pause_detector.hpp"

namespace velmora::pipeline {

enum class CutKind { pause, filler, event, mixed };

struct Segment {
  std::string id;
  double start = 0;
  double end = 0;
  std::string label;
  CutKind kind = CutKind::pause;
  bool restored = false;
};

struct EditPlan {
  std::vector<Segment> segments;
};

struct PlanOutcome {
  EditPlan plan;
  // Ukrainian note for the job's message when the plan was held back; empty otherwise.
  std::string note;
};

// Cuts every pause minus the breath margins; ids come from where a pause starts, so they stay the
// same when the plan is made again. Earlier restores are kept. More than half of the programme is
// never removed silently: the shortest cuts are restored until half remains, and the note says so.
PlanOutcome build_plan(const std::vector<Pause>& pauses, double duration, const CutSettings& settings,
                       const std::set<std::string>& earlier_restores);

// The listed segments become exactly the restored ones; unknown ids are ignored.
void set_restored(EditPlan& plan, const std::set<std::string>& restored_ids);

double removed_seconds(const EditPlan& plan);
std::set<std::string> restored_ids(const EditPlan& plan);

// Ukrainian warning when the active cuts remove most of the programme; empty otherwise.
std::string overcut_warning(const EditPlan& plan, double duration);

std::string to_string(CutKind kind);
nlohmann::json to_json(const Segment& segment);
nlohmann::json to_json(const EditPlan& plan);
EditPlan edit_plan_from_json(const nlohmann::json& j);
// Cuts by kind, restored ones left out.
nlohmann::json cut_counts(const EditPlan& plan);
// The result's `removed_segments`: the cuts the render applied.
nlohmann::json removed_segments(const EditPlan& plan);

}  // namespace velmora::pipeline
