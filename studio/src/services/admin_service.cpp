/*
 * Lets administrators list users with this month's usage and change one user's minute limit or
 * role at a time. update_user parses the id and validates the single field before the store is
 * touched, and the store's results map onto HTTP refusals.
 */
#include "services/admin_service.h"

#include <charconv>

#include "services/api_error.h"
#include "store/clock.h"

namespace velmora::services {

namespace {
constexpr int64_t kMaxMinutesLimit = 100'000'000;
const std::string kUserNotFound = "Користувача не знайдено";
}  // namespace

void AdminService::require_admin(const store::User& user) {
  if (user.role != "admin") throw ApiError(403, "Лише для адміністраторів");
}

std::vector<store::UserOverview> AdminService::users() {
  return users_.overview(store::current_month());
}

void AdminService::update_user(const std::string& user_id, const nlohmann::json& change) {
  int64_t id = 0;
  const auto* end = user_id.data() + user_id.size();
  auto [ptr, error] = std::from_chars(user_id.data(), end, id);
  // An id that is not a whole number, or has trailing text such as "12a", is treated as an unknown
  // user.
  if (error != std::errc() || ptr != end) throw ApiError(404, kUserNotFound);
  if (!change.is_object() || change.size() != 1) {
    throw ApiError(400, "Передайте рівно одне поле: minutes_limit або role");
  }
  // With exactly one key present, a key that is neither field falls through to the final refusal.
  if (change.contains("minutes_limit")) {
    const auto& limit = change["minutes_limit"];
    if (!limit.is_number_integer() || limit.get<int64_t>() < 0 ||
        limit.get<int64_t>() > kMaxMinutesLimit) {
      throw ApiError(400, "Ліміт хвилин має бути цілим невід'ємним числом");
    }
    if (!users_.set_minutes_limit(id, limit.get<int64_t>())) throw ApiError(404, kUserNotFound);
    return;
  }
  if (change.contains("role")) {
    const auto& role = change["role"];
    if (!role.is_string() || (role != "user" && role != "admin")) {
      throw ApiError(400, "Роль має бути «user» або «admin»");
    }
    switch (users_.set_role(id, role.get<std::string>())) {
      case store::RoleChange::not_found:
        throw ApiError(404, kUserNotFound);
      // The store refuses to demote the only remaining administrator.
      case store::RoleChange::last_admin:
        throw ApiError(409, "Не можна залишити платформу без адміністратора");
      case store::RoleChange::changed:
        return;
    }
  }
  throw ApiError(400, "Передайте рівно одне поле: minutes_limit або role");
}

}  // namespace velmora::services
