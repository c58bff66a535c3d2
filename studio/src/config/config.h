#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::config {

struct Config {
  std::vector<std::string> hosts;  // empty: the loopback addresses available here
  int port = 8790;
  std::filesystem::path data_dir;
  std::filesystem::path ui_dir;
  int workers = 1;
  std::vector<std::string> allow_origins;
  // Refuse requests whose Host is not a loopback name: "auto" does so when every listen
  // address is loopback; "on" also behind a port published on the host's loopback (Docker).
  std::string host_check = "auto";
  std::optional<std::string> secret_key;
  bool show_help = false;
};

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Flags win over their environment equivalents; throws ConfigError with a readable message.
Config parse_config(const std::vector<std::string>& args, const EnvLookup& env,
                    const std::filesystem::path& default_ui_dir);
std::string usage_text();

}  // namespace velmora::config
