#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::channel {

struct Rejection {
  std::string reason;
  bool operator==(const Rejection&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Rejection& rejection) {
    return out << "rejected: " << rejection.reason;
  }
};

// One JSON value for the page's promise to resolve with, or the text it is rejected with.
using CommandResult = std::variant<nlohmann::json, Rejection>;

struct Command {
  std::vector<std::string> text_arguments;  // keys that must hold text; checked before `run`
  std::function<CommandResult(const nlohmann::json& arguments)> run;
};

// Fixed after start-up, so calls may run on any thread.
class CommandChannel {
 public:
  void add(std::string name, Command command);

  CommandResult call(const std::string& name, const nlohmann::json& arguments) const;

  // The page's wire form: {"command": name, "arguments": {...}}.
  CommandResult call_message(const nlohmann::json& message) const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace velmora::channel
