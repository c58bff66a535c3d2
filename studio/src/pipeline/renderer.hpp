#pragma once

#include <filesystem>

#include "cancel_token.hpp"
#include "ffmpeg_call.hpp"
#include "media_probe.hpp"
#include "timeline.hpp"

namespace velmora::pipeline {

struct RenderInputs {
  std::filesystem::path source;
  std::filesystem::path clean_audio;
  MediaInfo media;
  int frame_rate = 30;
};

struct RenderOutputs {
  std::filesystem::path final_video;
  std::filesystem::path before_audio;
  std::filesystem::path after_audio;
  std::filesystem::path filter_script;
};

// One pass over the source: the kept pieces of picture and of both sounds (original and cleaned),
// short fades at every join, H.264 + AAC with the index up front. A sound-only source gets a still
// picture. Every output appears under its name only when all are complete.
void render(const RenderInputs& in, const Timeline& timeline, const RenderOutputs& out, const StepProgress& progress,
            CancelToken& cancel);

// The filter graph of the render, exposed for checking its shape.
std::string render_filter_graph(const RenderInputs& in, const Timeline& timeline);

}  // namespace velmora::pipeline
