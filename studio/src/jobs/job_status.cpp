#include "jobs/job_status.h"

#include <array>
#include <algorithm>

namespace velmora::jobs {

namespace {
constexpr std::array<std::string_view, 8> kRunning = {
    kAnalyzingMedia, kExtractingAudio, kTranscribing, kCleaningAudio,
    kDetectingEvents, kPlanningEdits,  kRendering,    kGeneratingMetadata};
}  // namespace

bool is_running(std::string_view status) {
  return std::find(kRunning.begin(), kRunning.end(), status) != kRunning.end();
}

bool is_active(std::string_view status) {
  return status == kUploaded || status == kQueued || is_running(status);
}

}  // namespace velmora::jobs
