#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cancel_token.hpp"
#include "timeline.hpp"

namespace velmora::pipeline {

struct Word {
  double start = 0;
  double end = 0;
  std::string text;
  std::string speaker;
};

struct Transcript {
  std::vector<Word> words;
};

// Speech-to-text with word timings; a cloud provider implements it. Without one, no transcript.
class SpeechToText {
 public:
  virtual ~SpeechToText() = default;
  virtual Transcript transcribe(const std::filesystem::path& audio, CancelToken& cancel) = 0;
};

// Moves words onto the final timeline; words that fall mostly inside a cut are dropped.
Transcript remap_to_final(const Transcript& source, const Timeline& timeline);

// The job's `transcript_final`: paragraphs broken at a change of speaker or a long gap.
nlohmann::json transcript_record(const Transcript& final_transcript);

nlohmann::json to_json(const Transcript& transcript);
Transcript transcript_from_json(const nlohmann::json& j);

}  // namespace velmora::pipeline
