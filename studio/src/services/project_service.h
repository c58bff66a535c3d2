/*
 * Per-user wrapper over ProjectRepository: list passes the user's id through, and create checks
 * the name before storing it.
 */
#pragma once

#include <vector>

#include "store/project_repository.h"
#include "store/user_repository.h"

namespace velmora::services {

class ProjectService {
 public:
  explicit ProjectService(store::ProjectRepository& projects) : projects_(projects) {}

  std::vector<store::Project> list(const store::User& user) { return projects_.list(user.id); }
  store::Project create(const store::User& user, const std::string& name);

 private:
  // Only a reference is held; the repository must outlive the service.
  store::ProjectRepository& projects_;
};

}  // namespace velmora::services
