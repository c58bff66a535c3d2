/*
 * Builds ffmpeg command lines and runs them through the tool runner. The key=value progress lines
 * that ffmpeg writes to stderr are turned into a 0..1 fraction for the caller.
 */
#include "ffmpeg_call.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace velmora::pipeline {

std::vector<std::string> ffmpeg_head(const std::string& log_level) {
  return {"ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-loglevel", log_level, "-progress", "pipe:2", "-y"};
}

std::function<void(std::string_view, std::string_view)> progress_reader(double expected_seconds, StepProgress progress) {
  return [expected_seconds, progress = std::move(progress)](std::string_view key, std::string_view value) {
    // Without a callback, or with no positive expected length, the reader does nothing.
    if (!progress || expected_seconds <= 0) return;
    if (key == "out_time_us") {
      long long us = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), us);
      // For example, out_time_us=30000000 with 120 s expected gives 0.25; unparsable or
      // non-positive values are skipped.
      if (ec == std::errc() && us > 0) progress(std::clamp(us / 1e6 / expected_seconds, 0.0, 1.0));
    } else if (key == "progress" && value == "end") {
      progress(1.0);
    }
  };
}

ToolOutput run_ffmpeg(std::vector<std::string> argv, double expected_seconds, const StepProgress& progress,
                      CancelToken& cancel) {
  ToolCall call;
  call.argv = std::move(argv);
  call.cancel = &cancel;
  call.on_progress = progress_reader(expected_seconds, progress);
  return run_tool(call);
}

std::string seconds_arg(double seconds) {
  char buffer[32];
  // Six decimals, with negatives clamped, so -0.5 gives 0.000000.
  std::snprintf(buffer, sizeof buffer, "%.6f", std::max(0.0, seconds));
  return buffer;
}

}  // namespace velmora::pipeline
