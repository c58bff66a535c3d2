#pragma once

#include <string>
#include <vector>

#include "transcript.hpp"

namespace velmora::pipeline {

struct Cue {
  double start = 0;
  double end = 0;
  std::string text;
};

// Short readable cues: a new one at a change of speaker, a long gap, or when a line grows too long.
std::vector<Cue> build_cues(const Transcript& final_transcript);

std::string to_srt(const std::vector<Cue>& cues);
std::string to_vtt(const std::vector<Cue>& cues);

}  // namespace velmora::pipeline
