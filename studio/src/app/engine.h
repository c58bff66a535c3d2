/*
 * Declares prepare_data_dir and the Engine, which holds the database, every repository and
 * service, the local editor model and the HTTP API context by value. Services are built from
 * references to members declared above them, so the order of the member declarations is the order
 * of construction.
 */
#pragma once

#include <memory>

#include "agent/chat_service.hpp"
#include "agent/editor_model.hpp"
#include "auth/login_throttle.h"
#include "config/config.h"
#include "http/api_context.h"
#include "secrets/secret_box.h"
#include "services/account_service.h"
#include "services/admin_service.h"
#include "services/job_service.h"
#include "services/media_service.h"
#include "services/memory_service.h"
#include "services/project_service.h"
#include "services/settings_service.h"
#include "store/agent_message_repository.h"
#include "store/memory_repository.h"
#include "store/project_repository.h"
#include "store/session_repository.h"
#include "store/settings_repository.h"
#include "store/sqlite.h"
#include "store/sqlite_job_repository.h"
#include "store/user_repository.h"

namespace velmora::app {

// Makes the data folder usable: creates it and its subfolders, proves it writable and clears
// uploads left half-written by an earlier run. Throws std::runtime_error with a clear message.
void prepare_data_dir(const std::filesystem::path& data_dir);

// Everything the engine owns, wired once at start.
class Engine {
 public:
  // Builds every member from the config in one go; this may throw while migrating or while loading
  // the secret box.
  explicit Engine(const config::Config& config);

  // These accessors return references to members, which stay valid only as long as the Engine
  // lives.
  http::ApiContext& api() { return api_; }
  services::JobService& job_service() { return job_service_; }
  store::JobRepository& job_store() { return job_repository_; }
  store::UserRepository& user_store() { return users_; }

 private:
  // Declared first because every repository is built on it.
  store::Database db_;
  store::UserRepository users_;
  store::SessionRepository sessions_;
  store::ProjectRepository projects_;
  store::MemoryRepository memories_;
  store::SettingsRepository settings_repository_;
  store::SqliteJobRepository job_repository_;
  secrets::SecretBox secret_box_;
  auth::LoginThrottle throttle_;
  services::SettingsService settings_;
  services::AccountService accounts_;
  services::ProjectService project_service_;
  services::MemoryService memory_service_;
  services::JobService job_service_;
  services::MediaService media_service_;
  services::AdminService admin_service_;
  store::AgentMessageRepository agent_messages_;
  // Must stay declared before chat_service_, which takes it as a constructor argument.
  agent::LocalEditorModel editor_model_;
  agent::ChatService chat_service_;
  // Declared last because it takes references to the services above it.
  http::ApiContext api_;
};

}  // namespace velmora::app
