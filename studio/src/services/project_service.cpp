/*
 * Creates a user's project after trimming spaces, tabs and line breaks from both ends of its name.
 * The name is refused if it is empty or over 200 bytes after trimming.
 */
#include "services/project_service.h"

#include "services/api_error.h"

namespace velmora::services {

store::Project ProjectService::create(const store::User& user, const std::string& name) {
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) throw ApiError(400, "Вкажіть назву проєкту");
  const auto last = name.find_last_not_of(" \t\r\n");
  const std::string trimmed = name.substr(first, last - first + 1);
  // size counts bytes, so a name of Cyrillic letters reaches the limit at about 100 characters.
  if (trimmed.size() > 200) throw ApiError(400, "Назва проєкту задовга");
  return projects_.create(user.id, trimmed);
}

}  // namespace velmora::services
