#pragma once

#include "agent/chat_service.hpp"
#include "services/account_service.h"
#include "services/admin_service.h"
#include "services/job_service.h"
#include "services/media_service.h"
#include "services/memory_service.h"
#include "services/project_service.h"
#include "services/settings_service.h"

namespace velmora::http {

// The services the routes call; owned by the engine, shared by every request thread.
struct ApiContext {
  services::AccountService& accounts;
  services::ProjectService& projects;
  services::MemoryService& memories;
  services::JobService& jobs;
  services::MediaService& media;
  services::SettingsService& settings;
  services::AdminService& admin;
  agent::ChatService& agent;
};

}  // namespace velmora::http
