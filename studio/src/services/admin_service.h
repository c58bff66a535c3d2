#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/user_repository.h"

namespace velmora::services {

// Administrators only: the caller checks the role before any of these.
class AdminService {
 public:
  explicit AdminService(store::UserRepository& users) : users_(users) {}

  static void require_admin(const store::User& user);
  std::vector<store::UserOverview> users();
  // The change holds exactly one of minutes_limit (whole number ≥ 0) or role.
  void update_user(const std::string& user_id, const nlohmann::json& change);

 private:
  store::UserRepository& users_;
};

}  // namespace velmora::services
