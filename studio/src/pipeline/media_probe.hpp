#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cancel_token.hpp"

namespace velmora::pipeline {

struct MediaInfo {
  double duration = 0;
  bool has_video = false;
  int width = 0;
  int height = 0;
  double frame_rate = 0;
  int audio_channels = 0;
  int audio_sample_rate = 0;
  // Where the first sound sample sits on the file's timeline, which starts at 0 when decoding.
  double audio_offset = 0;
};

// Reads streams and length with ffprobe; unreadable, empty and soundless files throw PipelineError.
MediaInfo probe_media(const std::filesystem::path& file, CancelToken& cancel);

// Frames per second of the render: the source's average rate rounded, 30 for sound-only input.
int output_frame_rate(const MediaInfo& info);

nlohmann::json to_json(const MediaInfo& info);
MediaInfo media_info_from_json(const nlohmann::json& j);

}  // namespace velmora::pipeline
