/*
 * Maps one job folder to fixed file names: intermediates under work/, whose presence lets a rerun
 * skip the step that made them, and the published results at the folder root and under audio/.
 */
#pragma once

#include <filesystem>

namespace velmora::pipeline {

// Where a job's files live inside its folder; the media route serves only the published ones.
struct JobFiles {
  std::filesystem::path folder;

  // Only composes paths; JobRun::run creates work/ before any step writes into it.
  std::filesystem::path work() const { return folder / "work"; }
  std::filesystem::path media_info() const { return work() / "media.json"; }
  std::filesystem::path envelope() const { return work() / "envelope.f32"; }
  std::filesystem::path source_transcript() const { return work() / "transcript.json"; }
  std::filesystem::path clean_audio() const { return work() / "clean.flac"; }
  std::filesystem::path plan() const { return work() / "plan.json"; }
  std::filesystem::path filter_script() const { return work() / "render.filtergraph"; }

  std::filesystem::path final_video() const { return folder / "final.mp4"; }
  std::filesystem::path before_audio() const { return folder / "audio" / "before.m4a"; }
  std::filesystem::path after_audio() const { return folder / "audio" / "after.m4a"; }
  std::filesystem::path captions_srt() const { return folder / "captions.srt"; }
  std::filesystem::path captions_vtt() const { return folder / "captions.vtt"; }
  std::filesystem::path metadata() const { return folder / "metadata.json"; }
};

}  // namespace velmora::pipeline
