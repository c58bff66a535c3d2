/*
 * Moves transcript words from source time into final-video time and converts transcripts to and
 * from JSON. remap_to_final keeps a word only when at least half of its length survives the cuts,
 * or, for a word with no length, when its instant falls inside a keep. It then maps both ends
 * through Timeline::to_final. transcript_record groups consecutive words into paragraphs by
 * speaker and pause.
 */
#include "transcript.hpp"

#include <algorithm>

namespace velmora::pipeline {
namespace {

constexpr double kParagraphGap = 2.0;

}  // namespace

Transcript remap_to_final(const Transcript& source, const Timeline& timeline) {
  Transcript out;
  for (const auto& w : source.words) {
    double kept = 0;
    bool instant_kept = false;
    for (const auto& k : timeline.keeps()) {
      // Overlap is summed over all keeps because a word can straddle a join. A word from 1.0 to
      // 2.0 with keeps [0, 1.4] and [1.8, 5] keeps 0.6 s and survives.
      kept += std::max(0.0, std::min(w.end, k.end) - std::max(w.start, k.start));
      instant_kept = instant_kept || (w.start >= k.start && w.start <= k.end);
    }
    double length = w.end - w.start;
    if (length > 0 ? kept < length / 2 : !instant_kept) continue;
    Word moved = w;
    moved.start = timeline.to_final(w.start);
    // The end is never placed before the start.
    moved.end = std::max(moved.start, timeline.to_final(w.end));
    out.words.push_back(std::move(moved));
  }
  return out;
}

nlohmann::json transcript_record(const Transcript& t) {
  nlohmann::json paragraphs = nlohmann::json::array();
  nlohmann::json current;
  double last_end = -1e9;
  std::string speaker;
  for (const auto& w : t.words) {
    // A new paragraph starts on a change of speaker or a pause longer than 2 s; a word starting at
    // 12.5 after one ending at 10.0 starts one.
    bool new_paragraph = current.is_null() || w.speaker != speaker || w.start - last_end > kParagraphGap;
    if (new_paragraph) {
      if (!current.is_null()) paragraphs.push_back(current);
      current = {{"start", w.start}, {"speaker", w.speaker}, {"text", w.text}};
      speaker = w.speaker;
    } else {
      // get_ref appends to the stored string in place.
      current["text"].get_ref<std::string&>() += " " + w.text;
    }
    last_end = w.end;
  }
  if (!current.is_null()) paragraphs.push_back(current);
  return {{"paragraphs", paragraphs}};
}

nlohmann::json to_json(const Transcript& t) {
  nlohmann::json words = nlohmann::json::array();
  for (const auto& w : t.words) {
    words.push_back({{"start", w.start}, {"end", w.end}, {"text", w.text}, {"speaker", w.speaker}});
  }
  return {{"words", words}};
}

Transcript transcript_from_json(const nlohmann::json& j) {
  Transcript t;
  // Input that is not an object with a words array yields an empty transcript, and missing word
  // fields default to 0 or "".
  if (!j.is_object() || !j.contains("words") || !j["words"].is_array()) return t;
  for (const auto& w : j["words"]) {
    t.words.push_back({w.value("start", 0.0), w.value("end", 0.0), w.value("text", ""), w.value("speaker", "")});
  }
  return t;
}

}  // namespace velmora::pipeline
