#pragma once

#include <string>
#include <string_view>

#include "channel/command_channel.hpp"

namespace velmora::engine {

inline constexpr std::string_view compose_file_name = "docker-compose.yml";

// HOME as text; empty when it is missing or not valid UTF-8.
std::string home_folder();

// The first of the usual engine folders under `home` that holds a compose file, or "".
std::string default_engine_path(std::string_view home);

// Runs `docker compose up -d` in `folder` through the login shell `bash`.
channel::CommandResult start_engine(const std::string& folder, const std::string& bash = "/bin/bash");

void register_engine_commands(channel::CommandChannel& channel);

}  // namespace velmora::engine
