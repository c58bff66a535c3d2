#pragma once

#include <map>
#include <string>

#include "secrets/secret_box.h"
#include "store/settings_repository.h"

namespace velmora::services {

using SettingsMap = std::map<std::string, std::string>;

bool is_secret_setting(const std::string& key);
// What an administrator sees of a provider key: its ends around a fixed marker.
std::string mask_secret(const std::string& plain);

// Platform settings: text values, defaults for the known keys, provider keys sealed at rest.
class SettingsService {
 public:
  SettingsService(store::SettingsRepository& repository, const secrets::SecretBox& box)
      : repository_(repository), box_(box) {}

  static const SettingsMap& defaults();

  // Every setting, provider keys masked.
  SettingsMap view();
  // Stores the texts sent; a masked key equal to the current mask leaves the key unchanged.
  void save(const SettingsMap& entries);
  // The plain value, for the engine's own use only.
  std::string value(const std::string& key);
  int64_t default_minutes_limit();

 private:
  SettingsMap plain_values();

  store::SettingsRepository& repository_;
  const secrets::SecretBox& box_;
};

}  // namespace velmora::services
