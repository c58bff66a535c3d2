#include "window/shell_environment.hpp"

#include <unistd.h>

#include <fstream>

namespace velmora::window_test {

namespace fs = std::filesystem;

ShellEnvironment::ShellEnvironment(const std::string& name)
    : root_(fs::temp_directory_path() / ("velmora-window-" + name + "-" + std::to_string(::getpid()))) {
  fs::remove_all(root_);
  for (const char* folder : {"home", "data", "cache", "config", "media", "home/Downloads"}) {
    fs::create_directories(root_ / folder);
  }
  fs::permissions(root_, fs::perms::owner_all);
  std::ofstream(root_ / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
}

ShellEnvironment::~ShellEnvironment() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::map<std::string, std::string> ShellEnvironment::variables(const std::string& display) const {
  std::map<std::string, std::string> variables{
      {"DISPLAY", display},
      {"GDK_BACKEND", "x11"},
      {"HOME", home().string()},
      {"XDG_DATA_HOME", (root_ / "data").string()},
      {"XDG_CACHE_HOME", (root_ / "cache").string()},
      {"XDG_CONFIG_HOME", (root_ / "config").string()},
      {"XDG_RUNTIME_DIR", root_.string()},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
      // Without a session bus the application runs on its own, and no bus is started for it.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string()},
      {"NO_AT_BRIDGE", "1"},
  };
  // WebKit refuses its sandbox as root; only tests run it that way.
  if (::geteuid() == 0) variables["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1";
  return variables;
}

}  // namespace velmora::window_test
