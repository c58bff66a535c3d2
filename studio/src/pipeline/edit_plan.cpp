/*
 * Turns detected pauses into a list of cut segments, each of which can be restored, and converts
 * that list to and from JSON. build_plan trims breath margins, drops tiny cuts and caps how much
 * of the recording is removed. The other functions count, list or serialize the segments still
 * cut, read the restored flags, or replace them.
 */
#include "edit_plan.hpp"

#include <algorithm>
#include <cmath>

#include "number_text.hpp"

namespace velmora::pipeline {
namespace {

// Shorter cuts are not worth a join.
constexpr double kMinCut = 0.2;
// At most half of the recording's duration may be removed; exactly half still counts as within the
// limit.
constexpr double kMaxRemovedShare = 0.5;

// Cuts that reach either end, within a millisecond, get their own label.
std::string pause_label(double start, double end, double duration) {
  if (start <= 0.001) return "Тиша на початку, " + one_decimal_text(end - start) + " с";
  if (end >= duration - 0.001) return "Тиша в кінці, " + one_decimal_text(end - start) + " с";
  return "Пауза " + one_decimal_text(end - start) + " с";
}

// Unknown or missing kinds read back as pause.
CutKind kind_from_string(const std::string& text) {
  if (text == "filler") return CutKind::filler;
  if (text == "event") return CutKind::event;
  if (text == "mixed") return CutKind::mixed;
  return CutKind::pause;
}

}  // namespace

PlanOutcome build_plan(const std::vector<Pause>& pauses, double duration, const CutSettings& settings,
                       const std::set<std::string>& earlier_restores) {
  PlanOutcome outcome;
  for (const auto& pause : pauses) {
    // A pause touching an end is cut right to that end. Otherwise the margins stay as room around
    // speech, e.g. a pause of 10.0–11.5 s with 0.2 s after and 0.15 s before gives a cut of
    // 10.2–11.35 s.
    double start = pause.start <= 0.001 ? 0.0 : pause.start + settings.keep_after_speech;
    double end = pause.end >= duration - 0.001 ? duration : pause.end - settings.keep_before_speech;
    start = std::max(0.0, start);
    end = std::min(duration, end);
    // This drops cuts whose trimmed length is under 0.2 s, including those the margins made
    // negative.
    if (end - start < kMinCut) continue;
    Segment s;
    // The id rounds the untrimmed pause start to milliseconds, so 10.0 s gives cut-10000, and a
    // change of margins or strength keeps it.
    s.id = "cut-" + std::to_string(std::llround(pause.start * 1000));
    s.start = start;
    s.end = end;
    s.label = pause_label(start, end, duration);
    s.kind = CutKind::pause;
    s.restored = settings.strength == CutStrength::none || earlier_restores.count(s.id) > 0;
    outcome.plan.segments.push_back(std::move(s));
  }

  double removed = removed_seconds(outcome.plan);
  if (duration > 0 && removed > duration * kMaxRemovedShare) {
    std::vector<Segment*> active;
    for (auto& s : outcome.plan.segments) {
      if (!s.restored) active.push_back(&s);
    }
    // Shortest cuts are restored first. Example: 100 s with cuts of 30, 20, 10 and 5 s removes 65
    // s; restoring 5 leaves 60 and restoring 10 leaves 50, which stops the loop with two held
    // back.
    std::sort(active.begin(), active.end(),
              [](const Segment* a, const Segment* b) { return a->end - a->start < b->end - b->start; });
    int held_back = 0;
    for (Segment* s : active) {
      if (removed <= duration * kMaxRemovedShare) break;
      s->restored = true;
      removed -= s->end - s->start;
      ++held_back;
    }
    outcome.note = "Паузи займають понад половину запису — щоб не вирізати більшу частину, залишено " +
                   std::to_string(held_back) + " коротших пауз (їх можна вирізати вручну)";
  }
  return outcome;
}

void set_restored(EditPlan& plan, const std::set<std::string>& ids) {
  for (auto& s : plan.segments) s.restored = ids.count(s.id) > 0;
}

double removed_seconds(const EditPlan& plan) {
  double total = 0;
  for (const auto& s : plan.segments) {
    if (!s.restored) total += s.end - s.start;
  }
  return total;
}

std::set<std::string> restored_ids(const EditPlan& plan) {
  std::set<std::string> ids;
  for (const auto& s : plan.segments) {
    if (s.restored) ids.insert(s.id);
  }
  return ids;
}

std::string overcut_warning(const EditPlan& plan, double duration) {
  double removed = removed_seconds(plan);
  if (duration <= 0 || removed <= duration * kMaxRemovedShare) return {};
  // The percent is rounded to a whole number, e.g. 62.4 s removed from 100 s gives 62%.
  return "Увага: вирізано " + std::to_string(std::lround(removed / duration * 100)) + "% запису";
}

std::string to_string(CutKind kind) {
  switch (kind) {
    case CutKind::pause: return "pause";
    case CutKind::filler: return "filler";
    case CutKind::event: return "event";
    case CutKind::mixed: return "mixed";
  }
  // Reached only for a value outside the enumerators.
  return "pause";
}

nlohmann::json to_json(const Segment& s) {
  return {{"id", s.id},     {"start", s.start},          {"end", s.end},
          {"label", s.label}, {"kind", to_string(s.kind)}, {"restored", s.restored}};
}

nlohmann::json to_json(const EditPlan& plan) {
  nlohmann::json segments = nlohmann::json::array();
  for (const auto& s : plan.segments) segments.push_back(to_json(s));
  return {{"segments", segments}};
}

EditPlan edit_plan_from_json(const nlohmann::json& j) {
  EditPlan plan;
  // Anything but an object holding a segments array, including a discarded parse, gives an empty
  // plan; missing fields take defaults.
  if (!j.is_object() || !j.contains("segments") || !j["segments"].is_array()) return plan;
  for (const auto& item : j["segments"]) {
    Segment s;
    s.id = item.value("id", "");
    s.start = item.value("start", 0.0);
    s.end = item.value("end", 0.0);
    s.label = item.value("label", "");
    s.kind = kind_from_string(item.value("kind", "pause"));
    s.restored = item.value("restored", false);
    plan.segments.push_back(std::move(s));
  }
  return plan;
}

nlohmann::json cut_counts(const EditPlan& plan) {
  // All four kinds are present, so kinds with no cuts show as zero.
  nlohmann::json counts = {{"pause", 0}, {"filler", 0}, {"event", 0}, {"mixed", 0}};
  for (const auto& s : plan.segments) {
    if (!s.restored) counts[to_string(s.kind)] = counts[to_string(s.kind)].get<int>() + 1;
  }
  return counts;
}

nlohmann::json removed_segments(const EditPlan& plan) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& s : plan.segments) {
    if (!s.restored) list.push_back(to_json(s));
  }
  return list;
}

}  // namespace velmora::pipeline
