/*
 * Handles sign-up, login, session lookup, usage and password changes over the user and session
 * stores. Sessions are opaque tokens: only their hash is stored, and the raw token is handed back
 * to the caller once. Login goes through a per-email throttle, and e-mails are normalized before
 * every lookup so case and surrounding spaces do not matter.
 */
#include "services/account_service.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "auth/password.h"
#include "auth/session_token.h"
#include "services/api_error.h"
#include "store/clock.h"

namespace velmora::services {

namespace {

constexpr std::size_t kMaxEmailLength = 254;
constexpr std::size_t kMaxPasswordLength = 1024;

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A loose check: exactly one '@', neither first nor last, at most 254 bytes, and no whitespace or
// control characters; the domain itself is not examined.
bool plausible_email(const std::string& email) {
  const auto at = email.find('@');
  return !email.empty() && email.size() <= kMaxEmailLength && at != std::string::npos &&
         at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
         std::none_of(email.begin(), email.end(),
                      [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); });
}

void check_new_password(const std::string& password) {
  // Lengths are counted in bytes, not characters.
  if (password.size() < auth::kMinPasswordLength) {
    throw ApiError(400, "Пароль має містити щонайменше 8 символів");
  }
  if (password.size() > kMaxPasswordLength) throw ApiError(400, "Пароль задовгий");
}

}  // namespace

// Example: 125 seconds is 2.083 minutes; times 10 that rounds to 21, giving 2.1.
double rounded_minutes(double seconds) { return std::round(seconds / 60.0 * 10.0) / 10.0; }

std::string normalize_email(const std::string& email) {
  std::string normalized = trim(email);
  std::transform(normalized.begin(), normalized.end(), normalized.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return normalized;
}

std::string AccountService::open_session(int64_t user_id) {
  const std::string token = auth::new_session_token();
  // Only the hash is stored; authenticate hashes the presented token the same way to find the
  // user.
  sessions_.create(auth::token_hash(token), user_id);
  return token;
}

std::string AccountService::register_user(const std::string& email, const std::string& password,
                                          const std::string& name) {
  const std::string normalized = normalize_email(email);
  if (!plausible_email(normalized)) throw ApiError(400, "Вкажіть коректний e-mail");
  check_new_password(password);
  const std::string clean_name = trim(name);
  if (clean_name.size() > 200) throw ApiError(400, "Ім'я задовге");
  // An empty result from create is taken as an existing account with that e-mail.
  auto user = users_.create(normalized, clean_name, auth::hash_password(password),
                            settings_.default_minutes_limit());
  if (!user) throw ApiError(409, "Користувач з таким e-mail уже існує");
  return open_session(user->id);
}

std::string AccountService::login(const std::string& email, const std::string& password) {
  const std::string normalized = normalize_email(email);
  if (const auto wait = throttle_.wait_seconds(normalized); wait > 0) {
    // Seconds are rounded up to whole minutes: 61 seconds shows as 2.
    const auto minutes = (wait + 59) / 60;
    throw ApiError(429, "Забагато невдалих спроб входу. Спробуйте знову через " +
                            std::to_string(minutes) + " хв.");
  }
  auto user = users_.find_by_email(normalized);
  // Unknown e-mail, overlong password and wrong password all give the same reply and count as a
  // failure; the overlong case skips verification.
  if (!user || password.size() > kMaxPasswordLength ||
      !auth::verify_password(user->password_hash, password)) {
    throttle_.record_failure(normalized);
    throw ApiError(400, "Невірний e-mail або пароль");
  }
  throttle_.record_success(normalized);
  return open_session(user->id);
}

std::optional<store::User> AccountService::authenticate(const std::string& token) {
  // An empty token is refused without a store lookup.
  if (token.empty()) return std::nullopt;
  return users_.find_by_session(auth::token_hash(token));
}

Usage AccountService::usage(const store::User& user) {
  const double seconds = users_.seconds_used(user.id, store::current_month());
  return {rounded_minutes(seconds), user.minutes_limit};
}

void AccountService::change_password(const store::User& user, const std::string& token,
                                     const std::string& current, const std::string& replacement) {
  if (!auth::verify_password(user.password_hash, current)) {
    throw ApiError(400, "Поточний пароль невірний");
  }
  check_new_password(replacement);
  users_.set_password_hash(user.id, auth::hash_password(replacement));
  // Every other session of the user is ended; the one making the change, found by its token hash,
  // stays open.
  sessions_.end_others(user.id, auth::token_hash(token));
}

}  // namespace velmora::services
