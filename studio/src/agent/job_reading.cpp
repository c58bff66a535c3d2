/*
 * Builds a JobContext from the stored edit-plan and result JSON texts, reading leniently:
 * unparsable text, missing keys and wrong types fall back to defaults instead of throwing.
 */
#include "job_reading.hpp"

#include <nlohmann/json.hpp>

namespace velmora::agent {
namespace {

// A missing or non-numeric value reads as 0.
double number(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A numeric value is kept as its JSON text, so an id of 7 becomes "7"; any other non-string reads
// as empty.
std::string text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  return it->is_number() ? it->dump() : "";
}

}  // namespace

JobContext read_job_context(const std::string& edit_plan, const std::string& result, std::string project_id) {
  JobContext job;
  job.project_id = std::move(project_id);
  // With exceptions off, bad or empty input parses to a discarded value that fails is_object,
  // leaving has_edit_plan false.
  const auto plan = nlohmann::json::parse(edit_plan, nullptr, false);
  if (plan.is_object() && plan.contains("segments") && plan["segments"].is_array()) {
    // A segments array counts as a plan even when empty; resolve_restore still notes no_edit_plan
    // when it holds no cuts.
    job.has_edit_plan = true;
    for (const auto& item : plan["segments"]) {
      // Entries without a usable id are dropped, since restores name cuts by id.
      if (!item.is_object() || text(item, "id").empty()) continue;
      const auto restored = item.find("restored");
      // restored is set only by a JSON boolean true; any other value counts as still cut.
      job.segments.push_back({text(item, "id"), number(item, "start"), number(item, "end"), text(item, "kind"),
                              restored != item.end() && restored->is_boolean() && restored->get<bool>()});
    }
  }
  // Durations stay 0 when the result is absent or not an object.
  const auto summary = nlohmann::json::parse(result, nullptr, false);
  if (summary.is_object()) {
    job.original_duration = number(summary, "original_duration");
    job.final_duration = number(summary, "final_duration");
  }
  return job;
}

}  // namespace velmora::agent
