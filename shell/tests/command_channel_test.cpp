/*
 * Tests CommandChannel's checks on incoming messages and on registration. Each command is
 * registered with its required argument keys and a handler. The test counts handler runs to show
 * that every rejection happens before the handler is reached, and that a name cannot be registered
 * twice.
 */
#include <gtest/gtest.h>

#include "channel/command_channel.hpp"

namespace velmora::channel {
namespace {

using nlohmann::json;

TEST(CommandChannel, RefusesUnknownNamesAndBadArgumentsBeforeTheCommandRuns) {
  int runs = 0;
  CommandChannel channel;
  // "path" is required and must be a string, and the handler echoes it back.
  channel.add("echo_path", {{"path"}, [&](const json& arguments) -> CommandResult {
                              ++runs;
                              return arguments.at("path");
                            }});
  // This command has no required keys, and its handler returns its arguments as text to show what
  // it was given.
  channel.add("no_arguments", {{}, [&](const json& arguments) -> CommandResult {
                                 ++runs;
                                 return json(arguments.dump());
                               }});

  // Extra keys pass through to the handler unchanged, and a message without "arguments" gives the
  // handler an empty object, dumped as "{}". The rejections cover an unknown name, a missing key,
  // a number or null where a string is needed, an array as arguments, a message without "command"
  // and a message that is not an object.
  const struct {
    json message;
    CommandResult result;
    // Counts handler runs so far, and it stays at 3 once the rejecting cases begin.
    int runs_after;
  } cases[] = {
      {{{"command", "echo_path"}, {"arguments", {{"path", "/srv/studio"}}}}, json("/srv/studio"), 1},
      {{{"command", "no_arguments"}, {"arguments", {{"ignored", 1}}}}, json(R"({"ignored":1})"), 2},
      {{{"command", "no_arguments"}}, json("{}"), 3},
      {{{"command", "missing_command"}, {"arguments", json::object()}},
       Rejection{"command missing_command not found"}, 3},
      {{{"command", "echo_path"}, {"arguments", json::object()}},
       Rejection{"invalid args `path` for command `echo_path`: missing required key path"}, 3},
      {{{"command", "echo_path"}, {"arguments", {{"path", 7}}}},
       Rejection{"invalid args `path` for command `echo_path`: expected a string, got number"}, 3},
      {{{"command", "echo_path"}, {"arguments", {{"path", nullptr}}}},
       Rejection{"invalid args `path` for command `echo_path`: expected a string, got null"}, 3},
      {{{"command", "echo_path"}, {"arguments", json::array({"/srv/studio"})}},
       Rejection{"invalid args for command echo_path: expected a JSON object"}, 3},
      {{{"arguments", json::object()}},
       Rejection{R"(invalid command message: expected {"command": text, "arguments": object})"}, 3},
      {json("echo_path"), Rejection{R"(invalid command message: expected {"command": text, "arguments": object})"},
       3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(channel.call_message(c.message), c.result) << c.message.dump();
    EXPECT_EQ(runs, c.runs_after) << c.message.dump();
  }
}

TEST(CommandChannel, ANameCanBeRegisteredOnce) {
  CommandChannel channel;
  channel.add("a", {{}, [](const json&) -> CommandResult { return json(1); }});
  // The duplicate add must throw std::logic_error.
  EXPECT_THROW(channel.add("a", {{}, [](const json&) -> CommandResult { return json(2); }}), std::logic_error);
}

}  // namespace
}  // namespace velmora::channel
