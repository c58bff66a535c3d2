/*
 * Maps a request for one of a job's media files to a path and content type. A job the user does
 * not own, a name off the allowed list, or a path that is not a regular file all answer 404. The
 * allowed list is the fixed media names plus the plain relative names found in the result's
 * thumbnails and ai_thumbnails arrays.
 */
#include "services/media_service.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/api_error.h"

namespace velmora::services {

namespace {

std::vector<std::string> known_names(const std::string& result_text) {
  std::vector<std::string> names = jobs::JobFiles::fixed_media_names();
  // With exceptions off, bad JSON parses to a discarded value, which fails is_object, so only the
  // fixed names remain.
  auto result = nlohmann::json::parse(result_text, nullptr, false);
  if (!result.is_object()) return names;
  for (const char* list : {"thumbnails", "ai_thumbnails"}) {
    auto it = result.find(list);
    if (it == result.end() || !it->is_array()) continue;
    for (const auto& name : *it) {
      if (name.is_string() && jobs::JobFiles::is_plain_relative_name(name.get<std::string>())) {
        names.push_back(name.get<std::string>());
      }
    }
  }
  return names;
}

}  // namespace

MediaFile MediaService::resolve(const store::User& user, const std::string& job_id,
                                const std::string& name) {
  // One error serves every miss, so the response never says which check failed.
  const ApiError not_found(404, "Файл не знайдено");
  const auto result = jobs_.owned_result(user.id, job_id);
  if (!result) throw not_found;
  const auto names = known_names(*result);
  // Only an exact match passes; a name such as "../x" is refused unless it is on the list, and
  // listed names already passed is_plain_relative_name.
  auto known = std::find(names.begin(), names.end(), name);
  if (known == names.end()) throw not_found;
  const auto path = files_.job_dir(job_id) / *known;
  std::error_code error;
  // The error_code overload turns a failed stat into "not found" instead of an exception.
  if (!std::filesystem::is_regular_file(path, error)) throw not_found;
  return {path, jobs::JobFiles::content_type_for(*known)};
}

}  // namespace velmora::services
