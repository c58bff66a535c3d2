/*
 * Deletes one of a user's memories by its id text, answering 404 if the text is not a whole number
 * or names no memory of that user.
 */
#include "services/memory_service.h"

#include <charconv>

#include "services/api_error.h"

namespace velmora::services {

void MemoryService::remove(const store::User& user, const std::string& memory_id) {
  int64_t id = 0;
  const auto* end = memory_id.data() + memory_id.size();
  auto [ptr, error] = std::from_chars(memory_id.data(), end, id);
  // A ptr short of end rejects trailing text such as "12a", and overflow sets the error code.
  if (error != std::errc() || ptr != end || !memories_.remove(user.id, id)) {
    throw ApiError(404, "Запис пам'яті не знайдено");
  }
}

}  // namespace velmora::services
