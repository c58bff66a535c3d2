#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cancel_token.hpp"
#include "tool_runner.hpp"

namespace velmora::pipeline {

// Fraction of a step done, 0..1.
using StepProgress = std::function<void(double fraction)>;

// The fixed head of every ffmpeg call: quiet, no stdin, progress report on stderr.
std::vector<std::string> ffmpeg_head(const std::string& log_level = "error");

// Turns ffmpeg's progress report into a fraction of `expected_seconds` of output.
std::function<void(std::string_view, std::string_view)> progress_reader(double expected_seconds, StepProgress progress);

// Runs ffmpeg, turning its progress report into a fraction of `expected_seconds` of output.
ToolOutput run_ffmpeg(std::vector<std::string> argv, double expected_seconds, const StepProgress& progress,
                      CancelToken& cancel);

std::string seconds_arg(double seconds);

}  // namespace velmora::pipeline
