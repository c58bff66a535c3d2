#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace velmora::window_test {

// Private HOME, XDG folders and media for runs of the shell, removed at the end.
class ShellEnvironment {
 public:
  explicit ShellEnvironment(const std::string& name);
  ~ShellEnvironment();
  ShellEnvironment(const ShellEnvironment&) = delete;
  ShellEnvironment& operator=(const ShellEnvironment&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path downloads() const { return home() / "Downloads"; }
  std::filesystem::path media() const { return root_ / "media"; }

  // The environment of the shell on `display`.
  std::map<std::string, std::string> variables(const std::string& display) const;

 private:
  std::filesystem::path root_;
};

}  // namespace velmora::window_test
