/*
 * Builds the Config from command-line arguments and an environment lookup. One option table drives
 * both the usage text and the check for known flags. For each option the command line beats the
 * environment, and the last repeat of a flag wins, except --allow-origin, which keeps every
 * repeat. Missing values fall back to defaults, and a bad value throws ConfigError.
 */
#include "config/config.h"

#include <charconv>
#include <map>
#include <sstream>

namespace velmora::config {

namespace {

struct Option {
  std::string flag;
  std::string env;
  std::string help;
};

const std::vector<Option>& options() {
  static const std::vector<Option> all = {
      {"--host", "VELMORA_HOST", "address to listen on (default: 127.0.0.1 and ::1)"},
      {"--port", "VELMORA_PORT", "port to listen on, 0 for any free one (default: 8790)"},
      {"--data-dir", "VELMORA_DATA_DIR",
       "folder for the database and job files (default: $XDG_DATA_HOME/velmora-studio)"},
      {"--ui-dir", "VELMORA_UI_DIR", "built web interface to serve at / (default: the build's ui/dist)"},
      {"--workers", "VELMORA_WORKERS", "number of processing workers; 0 leaves jobs waiting in the queue (default: 1)"},
      {"--allow-origin", "VELMORA_ALLOW_ORIGINS",
       "extra origin allowed to call the API; repeatable (environment: comma-separated)"},
      {"--host-check", "VELMORA_HOST_CHECK",
       "auto, on or off: refuse requests whose Host is not a loopback name (default: auto, on "
       "when listening on loopback only)"},
  };
  return all;
}

int whole_number(const std::string& name, const std::string& text, int min, int max) {
  int value = 0;
  // from_chars must consume the whole text, so "80x" and " 80" are rejected, as is any value
  // outside min to max.
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || ptr != text.data() + text.size() || value < min || value > max) {
    throw ConfigError(name + " must be a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ", got \"" + text + "\"");
  }
  return value;
}

// Trims spaces on both sides and drops blank parts, so " a, ,b " gives "a" and "b".
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) {
    const auto first = part.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
  }
  return parts;
}

std::filesystem::path default_data_dir(const EnvLookup& env) {
  // An empty XDG_DATA_HOME or HOME counts as unset.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return std::filesystem::path(*xdg) / "velmora-studio";
  }
  if (auto home = env("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local/share/velmora-studio";
  }
  throw ConfigError("no data folder: set --data-dir or VELMORA_DATA_DIR");
}

}  // namespace

std::string usage_text() {
  std::ostringstream text;
  text << "Usage: velmora-studio [options]\n\nThe Velmora Studio processing engine: HTTP API, "
          "job processing and the web interface.\n\nOptions (environment equivalent in "
          "brackets):\n";
  for (const auto& option : options()) {
    text << "  " << option.flag << " VALUE\n      " << option.help << " [" << option.env << "]\n";
  }
  text << "  --help\n      show this text\n\nVELMORA_SECRET_KEY (64 hex digits) replaces the key "
          "file secret.key in the data folder.\n";
  return text.str();
}

Config parse_config(const std::vector<std::string>& args, const EnvLookup& env,
                    const std::filesystem::path& default_ui_dir) {
  std::map<std::string, std::vector<std::string>> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    // --help returns a help-only config at once, so flags after it are not checked, though an
    // unknown flag before it throws first.
    if (flag == "--help" || flag == "-h") {
      Config help;
      help.show_help = true;
      return help;
    }
    std::optional<std::string> value;
    // Accepts "--port=80"; without an equals sign the next argument is taken as the value, even
    // when it looks like a flag.
    if (const auto eq = flag.find('='); eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag.resize(eq);
    }
    const bool known = std::any_of(options().begin(), options().end(),
                                   [&](const Option& o) { return o.flag == flag; });
    if (!known) throw ConfigError("unknown option \"" + flag + "\"; see --help");
    if (!value) {
      if (i + 1 >= args.size()) throw ConfigError(flag + " needs a value");
      value = args[++i];
    }
    given[flag].push_back(*value);
  }
  const auto setting = [&](const std::string& flag) -> std::optional<std::string> {
    // The latest command-line value wins, and otherwise the environment variable paired with that
    // flag is used.
    if (auto it = given.find(flag); it != given.end()) return it->second.back();
    for (const auto& option : options()) {
      if (option.flag == flag) return env(option.env);
    }
    return std::nullopt;
  };

  Config config;
  // An empty host keeps the default hosts.
  if (auto host = setting("--host"); host && !host->empty()) config.hosts = {*host};
  if (auto port = setting("--port")) config.port = whole_number("--port", *port, 0, 65535);
  if (auto dir = setting("--data-dir"); dir && !dir->empty()) {
    config.data_dir = *dir;
  } else {
    config.data_dir = default_data_dir(env);
  }
  config.ui_dir = default_ui_dir;
  if (auto dir = setting("--ui-dir"); dir && !dir->empty()) config.ui_dir = *dir;
  if (auto workers = setting("--workers")) {
    config.workers = whole_number("--workers", *workers, 0, 64);
  }
  // A command-line list replaces the environment list entirely rather than adding to it.
  if (auto it = given.find("--allow-origin"); it != given.end()) {
    config.allow_origins = it->second;
  } else if (auto origins = env("VELMORA_ALLOW_ORIGINS")) {
    config.allow_origins = split_commas(*origins);
  }
  if (auto check = setting("--host-check"); check && !check->empty()) {
    if (*check != "auto" && *check != "on" && *check != "off") {
      throw ConfigError("--host-check must be auto, on or off, got \"" + *check + "\"");
    }
    config.host_check = *check;
  }
  // The secret key is read only from the environment, and an empty value is ignored.
  if (auto key = env("VELMORA_SECRET_KEY"); key && !key->empty()) config.secret_key = key;
  return config;
}

}  // namespace velmora::config
