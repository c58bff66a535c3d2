/*
 * Turns the user's free-text wishes and remembered style into a cut strength, then scales a
 * template's pause length and breath margins by it. Text is lower-cased byte by byte, with the
 * listed Cyrillic capitals handled as two-byte sequences, and searched for fixed stems. The first
 * group whose stem matches wins.
 */
#include "cut_settings.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace velmora::pipeline {
namespace {

// The standard library folds no Cyrillic case; wishes are matched on lower-case stems.
std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Walks the UTF-8 bytes: ASCII goes through tolower, the listed two-byte sequences are rewritten
  // and the index skips their second byte, and every other byte is copied as is.
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(std::tolower(c)));
    } else if (c == 0xD0 && next >= 0x80 && next <= 0xAF) {
      // U+0400..U+042F: Ѐ..Џ map to ѐ..џ (U+0450), А..Я to а..я (U+0430).
      char32_t lowered = (next <= 0x8F ? 0x450 + (next - 0x80) : 0x430 + (next - 0x90));
      // Re-encodes the lowered code point as two UTF-8 bytes, e.g. 0x430 becomes 0xD0 0xB0.
      out.push_back(static_cast<char>(0xC0 | (lowered >> 6)));
      out.push_back(static_cast<char>(0x80 | (lowered & 0x3F)));
      ++i;
    } else if (c == 0xD2 && next == 0x90) {
      out += "\xD2\x91";
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::optional<CutStrength> strength_in(std::string_view text) {
  std::string t = lower(text);
  auto has = [&](std::string_view stem) { return t.find(stem) != std::string::npos; };
  // Refusal stems are checked first, so a text that asks for no cuts wins over any density words
  // in it; dense is checked before gentle.
  if (has("не вирізай") || has("нічого не виріз") || has("без вирізан")) return CutStrength::none;
  if (has("щільн") || has("агресивн") || has("динамічніш")) return CutStrength::dense;
  if (has("делікатн") || has("обережн") || has("м'якше") || has("м’якше")) return CutStrength::gentle;
  return std::nullopt;
}

}  // namespace

CutStrength strength_from_wishes(std::string_view prompt, const std::vector<std::string>& memories) {
  if (auto s = strength_in(prompt)) return *s;
  // Memories are scanned from the back of the list, so a later entry wins over an earlier one.
  for (auto it = memories.rbegin(); it != memories.rend(); ++it) {
    if (auto s = strength_in(*it)) return *s;
  }
  return CutStrength::normal;
}

CutSettings cut_settings(const CutTemplate& base, CutStrength strength) {
  CutSettings s{base.min_pause, base.threshold_above_floor_db, base.keep_before_speech, base.keep_after_speech,
                strength};
  switch (strength) {
    case CutStrength::dense:
      // Dense shrinks the pause and both margins to 60%, with a 0.3 s floor on the pause only: a
      // 0.4 s template gives 0.3 s, a 0.8 s one gives 0.48 s.
      s.min_pause = std::max(0.3, base.min_pause * 0.6);
      s.keep_before_speech *= 0.6;
      s.keep_after_speech *= 0.6;
      break;
    case CutStrength::gentle:
      // Gentle stretches them by 1.6 with no cap, e.g. a 0.8 s pause becomes 1.28 s.
      s.min_pause = base.min_pause * 1.6;
      s.keep_before_speech *= 1.6;
      s.keep_after_speech *= 1.6;
      break;
    case CutStrength::normal:
    // None keeps the template's numbers; build_plan then marks every cut restored. The threshold
    // is never changed by strength.
    case CutStrength::none:
      break;
  }
  return s;
}

}  // namespace velmora::pipeline
