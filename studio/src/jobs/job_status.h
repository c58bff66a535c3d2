#pragma once

#include <array>
#include <string_view>

namespace velmora::jobs {

// Status words shared with the interface; a job in any of the first ten is in progress.
inline constexpr std::string_view kUploaded = "uploaded";
inline constexpr std::string_view kQueued = "queued";
inline constexpr std::string_view kAnalyzingMedia = "analyzing_media";
inline constexpr std::string_view kExtractingAudio = "extracting_audio";
inline constexpr std::string_view kTranscribing = "transcribing";
inline constexpr std::string_view kCleaningAudio = "cleaning_audio";
inline constexpr std::string_view kDetectingEvents = "detecting_events";
inline constexpr std::string_view kPlanningEdits = "planning_edits";
inline constexpr std::string_view kRendering = "rendering";
inline constexpr std::string_view kGeneratingMetadata = "generating_metadata";
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kCancelled = "cancelled";

// What a queued job is waiting for.
inline constexpr std::string_view kActionProcess = "process";
inline constexpr std::string_view kActionRerender = "rerender";
inline constexpr std::string_view kActionRegenerateMetadata = "regenerate_metadata";

// The statuses of a job a worker has claimed, in the order the pipeline passes them.
inline constexpr std::array<std::string_view, 8> kRunningStatuses = {
    kAnalyzingMedia, kExtractingAudio, kTranscribing, kCleaningAudio,
    kDetectingEvents, kPlanningEdits,  kRendering,    kGeneratingMetadata};

bool is_active(std::string_view status);
// Active and already claimed by a worker (not merely waiting).
bool is_running(std::string_view status);

}  // namespace velmora::jobs
