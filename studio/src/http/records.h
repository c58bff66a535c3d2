#pragma once

#include <nlohmann/json.hpp>

#include "services/account_service.h"
#include "store/job_repository.h"
#include "store/memory_repository.h"
#include "store/project_repository.h"
#include "store/user_repository.h"

namespace velmora::http {

// The job record; the summary leaves out the large outputs that the job list does not show.
nlohmann::json job_json(const store::JobRecord& job, bool summary = false);
nlohmann::json me_json(const store::User& user, const services::Usage& usage);
nlohmann::json project_json(const store::Project& project);
nlohmann::json memory_json(const store::Memory& memory);
nlohmann::json admin_user_json(const store::UserOverview& overview);

}  // namespace velmora::http
