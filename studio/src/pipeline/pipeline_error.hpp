#pragma once

#include <string>
#include <system_error>

namespace velmora::pipeline {

enum class PipelineErrc {
  tool_missing = 1,
  tool_failed,
  cancelled,
  unreadable_media,
  empty_media,
  no_audio,
  silent_media,
  quota_exceeded,
  output_invalid,
};

const std::error_category& pipeline_category() noexcept;

// Tool output names the server's own folders; users see only the file names.
std::string without_folders(const std::string& text);
std::error_code make_error_code(PipelineErrc code) noexcept;

// A failed step: a Ukrainian text for the job's `error`, and the tool's own words for the log.
class PipelineError : public std::system_error {
 public:
  PipelineError(PipelineErrc code, std::string user_message, std::string tool_message = {});

  PipelineErrc kind() const noexcept { return static_cast<PipelineErrc>(code().value()); }
  const std::string& user_message() const noexcept { return user_message_; }
  const std::string& tool_message() const noexcept { return tool_message_; }
  // What the job record shows: the message, then the tool's last lines when there are any.
  std::string job_error() const;

 private:
  std::string user_message_;
  std::string tool_message_;
};

}  // namespace velmora::pipeline

template <>
struct std::is_error_code_enum<velmora::pipeline::PipelineErrc> : std::true_type {};
