/*
 * Reads, masks and validates platform settings kept as text. plain_values lays the stored rows
 * over the built-in defaults and opens sealed rows with the secret box. view masks every key
 * ending in _api_key. save checks each entry, skips a secret equal to its current mask, and hands
 * all changes to the repository in one call. value and default_minutes_limit go through
 * plain_values, so each call reads every row and opens every sealed one.
 */
#include "services/settings_service.h"

#include <algorithm>
#include <set>

#include "services/api_error.h"

namespace velmora::services {

namespace {

constexpr std::string_view kSecretSuffix = "_api_key";
constexpr std::string_view kMaskMarker = "…";
// For secrets of at least 12 characters, 4 are shown at each end, so at most 8 of 12 are visible.
constexpr std::size_t kShownEnds = 4;
// 16 KiB, counted in bytes.
constexpr std::size_t kMaxValueLength = 16 * 1024;

// Keys are 1 to 64 characters drawn from lowercase ASCII letters, digits and underscore.
bool valid_key(const std::string& key) {
  return !key.empty() && key.size() <= 64 &&
         std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

// At most 9 digits, so std::stoll cannot overflow; "120" passes, while "-5", "1.5" and "" fail.
bool whole_number(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void check_value(const std::string& key, const std::string& value) {
  // Only the keys listed here are limited to fixed choices; any other key takes any text within
  // the length cap.
  static const std::map<std::string, std::set<std::string>> choices = {
      {"llm_provider", {"auto", "codex", "anthropic", "openai", "off"}},
      {"use_audio_isolation", {"true", "false"}},
      {"generate_ai_thumbnails", {"true", "false"}},
  };
  if (value.size() > kMaxValueLength) throw ApiError(400, "Значення налаштування «" + key + "» задовге");
  if (auto it = choices.find(key); it != choices.end() && !it->second.count(value)) {
    throw ApiError(400, "Недопустиме значення налаштування «" + key + "»");
  }
  if (key == "default_minutes_limit" && !whole_number(value)) {
    throw ApiError(400, "Ліміт хвилин має бути цілим невід'ємним числом");
  }
}

}  // namespace

bool is_secret_setting(const std::string& key) {
  // Strictly longer than the suffix, so a key that is just "_api_key" is not treated as secret.
  return key.size() > kSecretSuffix.size() &&
         key.compare(key.size() - kSecretSuffix.size(), kSecretSuffix.size(), kSecretSuffix) == 0;
}

std::string mask_secret(const std::string& plain) {
  if (plain.empty()) return {};
  // E.g. a 20-character key "abcdefghijklmnopqrst" becomes "abcd…qrst", while an 11-character key
  // shows only the marker.
  if (plain.size() < kShownEnds * 3) return std::string(kMaskMarker);
  return plain.substr(0, kShownEnds) + std::string(kMaskMarker) +
         plain.substr(plain.size() - kShownEnds);
}

const SettingsMap& SettingsService::defaults() {
  static const SettingsMap values = {
      {"elevenlabs_api_key", ""},
      {"openai_api_key", ""},
      {"anthropic_api_key", ""},
      {"llm_provider", "auto"},
      {"anthropic_model", ""},
      {"openai_model", ""},
      {"image_model", ""},
      {"use_audio_isolation", "true"},
      {"generate_ai_thumbnails", "true"},
      {"default_minutes_limit", "120"},
  };
  return values;
}

SettingsMap SettingsService::plain_values() {
  SettingsMap values = defaults();
  // Stored rows override defaults, and stored keys missing from the defaults are included too.
  for (auto& [key, stored] : repository_.all()) {
    if (!stored.encrypted) {
      values[key] = stored.value;
      continue;
    }
    // A key sealed with another secret.key cannot be read; it is treated as not set.
    values[key] = box_.open(stored.value).value_or("");
  }
  return values;
}

SettingsMap SettingsService::view() {
  SettingsMap values = plain_values();
  for (auto& [key, value] : values) {
    if (is_secret_setting(key)) value = mask_secret(value);
  }
  return values;
}

void SettingsService::save(const SettingsMap& entries) {
  // The current plain values are needed to compare an incoming secret with its mask.
  const SettingsMap current = plain_values();
  std::map<std::string, store::StoredSetting> changes;
  for (const auto& [key, value] : entries) {
    if (!valid_key(key)) throw ApiError(400, "Недопустима назва налаштування «" + key + "»");
    check_value(key, value);
    if (!is_secret_setting(key)) {
      changes[key] = {value, false};
      continue;
    }
    auto it = current.find(key);
    // Sending back the mask that view returned, e.g. "abcd…qrst", leaves the stored key untouched.
    if (it != current.end() && !value.empty() && value == mask_secret(it->second)) continue;
    // An empty secret is stored as plain empty text, which clears the key.
    changes[key] = value.empty() ? store::StoredSetting{"", false}
                                 : store::StoredSetting{box_.seal(value), true};
  }
  // All checks run before this write, so one bad entry throws and nothing is stored.
  repository_.put(changes);
}

std::string SettingsService::value(const std::string& key) {
  const SettingsMap values = plain_values();
  auto it = values.find(key);
  // An unknown key answers empty text.
  return it == values.end() ? std::string() : it->second;
}

int64_t SettingsService::default_minutes_limit() {
  const std::string text = value("default_minutes_limit");
  // Any text that is not a whole number of at most 9 digits gives 0.
  return whole_number(text) ? std::stoll(text) : 0;
}

}  // namespace velmora::services
