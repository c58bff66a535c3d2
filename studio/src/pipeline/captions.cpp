/*
 * Groups transcript words into timed cues and writes them as SubRip or WebVTT text. build_cues
 * walks the words in order and either extends the last cue or opens a new one. Both writers share
 * one clock formatter that differs only in the fraction separator.
 */
#include "captions.hpp"

#include <cmath>
#include <cstdio>

namespace velmora::pipeline {
namespace {

constexpr std::size_t kMaxCueBytes = 84;  // about 42 Cyrillic letters
constexpr double kMaxCueSeconds = 5.0;
constexpr double kCueGap = 0.8;

std::string clock(double seconds, char fraction_separator) {
  // Negative times clamp to zero and hours are not wrapped, e.g. 3725.5 s gives 01:02:05,500.
  long long ms = std::llround(std::max(0.0, seconds) * 1000);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld%c%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                fraction_separator, ms % 1000);
  return buffer;
}

}  // namespace

std::vector<Cue> build_cues(const Transcript& t) {
  std::vector<Cue> cues;
  std::string speaker;
  for (const auto& w : t.words) {
    // Limits are checked against the cue as it would grow: the text length including the joining
    // space, and the span from the cue's start to this word's end.
    bool fresh = cues.empty() || w.speaker != speaker || w.start - cues.back().end > kCueGap ||
                 cues.back().text.size() + 1 + w.text.size() > kMaxCueBytes ||
                 w.end - cues.back().start > kMaxCueSeconds;
    if (fresh) {
      cues.push_back({w.start, w.end, w.text});
      speaker = w.speaker;
    } else {
      cues.back().text += " " + w.text;
      cues.back().end = w.end;
    }
  }
  return cues;
}

std::string to_srt(const std::vector<Cue>& cues) {
  std::string out;
  // SRT cues are numbered from 1.
  for (std::size_t i = 0; i < cues.size(); ++i) {
    out += std::to_string(i + 1) + "\n" + clock(cues[i].start, ',') + " --> " + clock(cues[i].end, ',') + "\n" +
           cues[i].text + "\n\n";
  }
  return out;
}

std::string to_vtt(const std::vector<Cue>& cues) {
  std::string out = "WEBVTT\n\n";
  for (const auto& c : cues) out += clock(c.start, '.') + " --> " + clock(c.end, '.') + "\n" + c.text + "\n\n";
  return out;
}

}  // namespace velmora::pipeline
