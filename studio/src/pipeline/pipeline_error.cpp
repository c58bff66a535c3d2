/*
 * Gives pipeline failures their own std::error_code category and builds the error text a job
 * record shows. PipelineError carries a code, a user message and the tool's raw output, and what()
 * joins the two texts. job_error keeps the user message and adds at most the last four lines of
 * tool output, with absolute folder paths cut down to file names.
 */
#include "pipeline_error.hpp"

#include <regex>

namespace velmora::pipeline {
namespace {

class PipelineCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "velmora.pipeline"; }
  std::string message(int value) const override {
    switch (static_cast<PipelineErrc>(value)) {
      case PipelineErrc::tool_missing: return "media tool could not be started";
      case PipelineErrc::tool_failed: return "media tool failed";
      case PipelineErrc::cancelled: return "cancelled";
      case PipelineErrc::unreadable_media: return "unreadable media";
      case PipelineErrc::empty_media: return "empty media";
      case PipelineErrc::no_audio: return "no audio stream";
      case PipelineErrc::silent_media: return "audio is silent";
      case PipelineErrc::quota_exceeded: return "monthly minutes exceeded";
      case PipelineErrc::output_invalid: return "output failed verification";
    }
    return "unknown pipeline error";
  }
};

std::string last_lines(const std::string& text, std::size_t count) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return {};
  std::size_t pos = end + 1;
  for (std::size_t seen = 0; seen < count && pos > 0; ++seen) {
    std::size_t nl = text.rfind('\n', pos - 1);
    pos = nl == std::string::npos ? 0 : nl;
    if (nl == std::string::npos) break;
  }
  std::size_t start = text[pos] == '\n' ? pos + 1 : pos;
  return text.substr(start, end + 1 - start);
}

}  // namespace

std::string without_folders(const std::string& text) {
  // A slash-led path at the start of the text or after a space, quote, bracket or '=' keeps only
  // its last part, so "in /srv/jobs/a/clip.mp4" becomes "in clip.mp4".
  static const std::regex absolute_path(R"((^|[\s'"(\[=])/(?:[^\s'"/:]+/)*([^\s'"/:]*))");
  return std::regex_replace(text, absolute_path, "$1$2");
}

const std::error_category& pipeline_category() noexcept {
  // A single static object, so codes from this category compare equal by identity.
  static const PipelineCategory category;
  return category;
}

std::error_code make_error_code(PipelineErrc code) noexcept {
  return {static_cast<int>(code), pipeline_category()};
}

// The tool's words follow ": " in what() only when there are any.
PipelineError::PipelineError(PipelineErrc code, std::string user_message, std::string tool_message)
    : std::system_error(make_error_code(code),
                        tool_message.empty() ? user_message : user_message + ": " + tool_message),
      user_message_(std::move(user_message)),
      tool_message_(std::move(tool_message)) {}

std::string PipelineError::job_error() const {
  std::string tail = without_folders(last_lines(tool_message_, 4));
  return tail.empty() ? user_message_ : user_message_ + "\n" + tail;
}

}  // namespace velmora::pipeline
