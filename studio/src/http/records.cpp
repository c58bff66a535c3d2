/*
 * Turns store records into the JSON sent by the routes. Optional numbers and ids become null when
 * absent. Fields stored as JSON text are parsed without exceptions, so bad text becomes null and
 * the response still goes out.
 */
#include "http/records.h"

namespace velmora::http {

namespace {

using nlohmann::json;

// Empty text and unparsable text both give null; otherwise the parsed value is returned, whatever
// its JSON type.
json parsed_or_null(const std::string& text) {
  if (text.empty()) return nullptr;
  auto value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json(nullptr) : value;
}

json optional_number(const std::optional<double>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

json job_json(const store::JobRecord& job, bool summary) {
  json record = {
      {"id", job.id},
      {"title", job.title},
      {"source_filename", job.source_filename},
      {"status", job.status},
      {"stage", job.stage},
      {"message", job.message},
      {"progress", job.progress},
      {"error", job.error},
      {"duration_sec", optional_number(job.duration_sec)},
      {"final_duration_sec", optional_number(job.final_duration_sec)},
      {"output_target", job.output_target},
      {"template_id", job.template_id},
      {"project_id", job.project_id ? json(*job.project_id) : json(nullptr)},
      {"prompt", job.prompt},
      {"thumb_style", job.thumb_style},
      {"created_at", job.created_at},
      {"updated_at", job.updated_at},
  };
  // The summary stops here and leaves out the stored JSON outputs parsed below.
  if (summary) return record;
  record["edit_plan"] = parsed_or_null(job.edit_plan);
  json result = parsed_or_null(job.result);
  // result is always an object in the full record: null, a failed parse or a non-object value all
  // become {}.
  record["result"] = result.is_object() ? result : json::object();
  record["metadata"] = parsed_or_null(job.metadata);
  record["transcript_final"] = parsed_or_null(job.transcript_final);
  return record;
}

json me_json(const store::User& user, const services::Usage& usage) {
  return {{"user",
           {{"id", user.id}, {"email", user.email}, {"name", user.name}, {"role", user.role}}},
          {"usage",
           {{"minutes_used", usage.minutes_used}, {"minutes_limit", usage.minutes_limit}}}};
}

json project_json(const store::Project& project) {
  return {{"id", project.id}, {"name", project.name}};
}

json memory_json(const store::Memory& memory) {
  return {{"id", memory.id},
          {"content", memory.content},
          {"project_id", memory.project_id ? json(*memory.project_id) : json(nullptr)},
          {"kind", memory.kind},
          {"created_at", memory.created_at}};
}

json admin_user_json(const store::UserOverview& overview) {
  return {{"id", overview.user.id},
          {"email", overview.user.email},
          {"name", overview.user.name},
          {"jobs_count", overview.jobs_count},
          {"minutes_used", services::rounded_minutes(overview.seconds_used)},
          {"minutes_limit", overview.user.minutes_limit},
          {"role", overview.user.role}};
}

}  // namespace velmora::http
