#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cancel_token.hpp"

namespace velmora::pipeline {

struct ToolCall {
  std::vector<std::string> argv;
  // Called with raw standard output as it arrives; when empty, standard output is collected.
  std::function<void(std::string_view chunk)> on_stdout;
  // Called with each `key=value` line of ffmpeg's `-progress pipe:2` report; other stderr lines are kept.
  std::function<void(std::string_view key, std::string_view value)> on_progress;
  CancelToken* cancel = nullptr;
};

struct ToolOutput {
  int exit_code = 0;
  std::string out;
  std::string err;
};

// Runs a program with argv only (never a shell) in its own process group, reading both pipes at
// once. Throws PipelineError: tool_missing, cancelled, or tool_failed with the tool's stderr.
ToolOutput run_tool(const ToolCall& call);

// Same, but a non-zero exit is returned instead of thrown.
ToolOutput run_tool_unchecked(const ToolCall& call);

}  // namespace velmora::pipeline
