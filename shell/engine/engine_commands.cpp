/*
 * Commands that let the page find and start the local engine. default_engine_path looks under HOME
 * for the first candidate folder holding the compose file. start_engine checks the folder, then
 * runs docker compose up -d through bash via run_captured and returns standard output as a JSON
 * string or standard error as the rejection. register_engine_commands adds both to the channel,
 * with start_engine's "path" checked as text.
 */
#include "engine/engine_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/child_process.hpp"
#include "text/utf8.hpp"

namespace velmora::engine {
namespace {

// Follows symbolic links; any kind of entry counts. A text with a zero byte names no file.
bool entry_exists(const std::string& path) {
  struct stat status {};
  // The zero-byte test comes first because c_str would end the path at that byte and stat a
  // different, shorter name.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &status) == 0;
}

std::string compose_file_in(std::string_view folder) {
  return std::string(folder) + "/" + std::string(compose_file_name);
}

std::string without_single_quotes(std::string text) {
  // Every single quote is removed, so the folder text cannot close the quoting around it in the
  // script.
  std::erase(text, '\'');
  return text;
}

}  // namespace

std::string home_folder() {
  const char* home = std::getenv("HOME");
  // With an empty home, default_engine_path tries absolute folders such as "/studio".
  if (home == nullptr || !text::is_valid_utf8(home)) return {};
  return home;
}

std::string default_engine_path(std::string_view home) {
  static constexpr std::array<std::string_view, 3> suffixes = {
      "/Halvory/VideoEditor/VideoProcessingProduct/studio", "/velmora/studio", "/studio"};
  // Candidates are tried in the listed order, and the first holding the compose file wins.
  for (const std::string_view suffix : suffixes) {
    std::string folder = std::string(home) + std::string(suffix);
    if (entry_exists(compose_file_in(folder))) return folder;
  }
  return {};
}

channel::CommandResult start_engine(const std::string& folder, const std::string& bash) {
  // A blank folder is rejected before the file system is touched.
  if (text::is_blank(folder)) {
    return channel::Rejection{"Вкажіть шлях до папки studio з docker-compose.yml"};
  }
  if (!entry_exists(compose_file_in(folder))) {
    return channel::Rejection{"У «" + folder + "» немає docker-compose.yml"};
  }
  // Inside single quotes bash takes $, `, ; and newlines literally, and no quote is left to end them.
  const std::string script = "cd '" + without_single_quotes(folder) + "' && docker compose up -d";
  // -l runs bash as a login shell, so its profile settings such as PATH apply when docker is
  // looked up.
  const ChildOutcome outcome = run_captured({bash, "-lc", script});
  if (outcome.start_error) {
    return channel::Rejection{"Не вдалося виконати docker compose: " + outcome.start_error.message() +
                              " (os error " + std::to_string(outcome.start_error.value()) + ")"};
  }
  // Both outputs are decoded lossily, so the JSON value never holds invalid UTF-8.
  if (outcome.exited_zero) return nlohmann::json(text::decode_utf8_lossy(outcome.standard_output));
  return channel::Rejection{text::decode_utf8_lossy(outcome.standard_error)};
}

void register_engine_commands(channel::CommandChannel& channel) {
  // Takes no required arguments, and any arguments given are ignored.
  channel.add("default_engine_path", {{}, [](const nlohmann::json&) -> channel::CommandResult {
                                        return nlohmann::json(default_engine_path(home_folder()));
                                      }});
  channel.add("start_engine", {{"path"}, [](const nlohmann::json& arguments) {
                                 // The channel has already checked that "path" is present and
                                 // holds text, so get cannot fail; bash stays /bin/bash.
                                 return start_engine(arguments.at("path").get<std::string>());
                               }});
}

}  // namespace velmora::engine
