#pragma once

#include <optional>
#include <string>

#include "auth/login_throttle.h"
#include "services/settings_service.h"
#include "store/session_repository.h"
#include "store/user_repository.h"

namespace velmora::services {

struct Usage {
  double minutes_used = 0;
  int64_t minutes_limit = 0;
};

// Minutes to one decimal place, as usage is shown to users and administrators.
double rounded_minutes(double seconds);

// E-mail as stored: trimmed and lower-cased, so one address cannot register twice.
std::string normalize_email(const std::string& email);

class AccountService {
 public:
  AccountService(store::UserRepository& users, store::SessionRepository& sessions,
                 SettingsService& settings, auth::LoginThrottle& throttle)
      : users_(users), sessions_(sessions), settings_(settings), throttle_(throttle) {}

  // Both answer a new session token.
  std::string register_user(const std::string& email, const std::string& password,
                            const std::string& name);
  std::string login(const std::string& email, const std::string& password);
  std::optional<store::User> authenticate(const std::string& token);
  Usage usage(const store::User& user);
  void change_password(const store::User& user, const std::string& token,
                       const std::string& current, const std::string& replacement);

 private:
  std::string open_session(int64_t user_id);

  store::UserRepository& users_;
  store::SessionRepository& sessions_;
  SettingsService& settings_;
  auth::LoginThrottle& throttle_;
};

}  // namespace velmora::services
