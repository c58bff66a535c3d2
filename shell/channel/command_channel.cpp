/*
 * A registry of named commands, each with the argument keys that must hold text and a handler.
 * call checks the name and the shape of the arguments and answers every failure with a Rejection
 * instead of throwing; call_message unpacks the page's wire form first. Only registering the same
 * name twice throws.
 */
#include "channel/command_channel.hpp"

#include <stdexcept>

namespace velmora::channel {

void CommandChannel::add(std::string name, Command command) {
  // emplace never replaces an entry; its second value is false when the name is already present.
  if (!commands_.emplace(std::move(name), std::move(command)).second) {
    throw std::logic_error("command registered twice");
  }
}

CommandResult CommandChannel::call(const std::string& name, const nlohmann::json& arguments) const {
  const auto found = commands_.find(name);
  if (found == commands_.end()) return Rejection{"command " + name + " not found"};
  if (!arguments.is_object() && !arguments.is_null()) {
    return Rejection{"invalid args for command " + name + ": expected a JSON object"};
  }
  // Keys are checked in the listed order and the first failure is returned; {"path": 3} yields
  // "expected a string, got number".
  for (const std::string& key : found->second.text_arguments) {
    // With null arguments, any required key counts as missing.
    if (!arguments.is_object() || !arguments.contains(key)) {
      return Rejection{"invalid args `" + key + "` for command `" + name + "`: missing required key " + key};
    }
    if (!arguments.at(key).is_string()) {
      return Rejection{"invalid args `" + key + "` for command `" + name + "`: expected a string, got " +
                       arguments.at(key).type_name()};
    }
  }
  return found->second.run(arguments.is_object() ? arguments : nlohmann::json::object());
}

CommandResult CommandChannel::call_message(const nlohmann::json& message) const {
  if (!message.is_object() || !message.contains("command") || !message.at("command").is_string()) {
    return Rejection{"invalid command message: expected {\"command\": text, \"arguments\": object}"};
  }
  // A missing "arguments" becomes an empty object; one present but not an object is rejected by
  // call.
  return call(message.at("command").get<std::string>(), message.value("arguments", nlohmann::json::object()));
}

}  // namespace velmora::channel
