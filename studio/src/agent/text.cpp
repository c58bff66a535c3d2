/*
 * Converts text between UTF-8 and UTF-32 and splits a message into word, number, clock and percent
 * tokens. tokenize decodes the message first, then walks its code points. Digit runs become
 * numbers: clocks when they contain a colon, percents when followed by optional spaces and a
 * percent sign. Letter runs become lowercased words that may hold inner apostrophes and hyphens,
 * and anything else is skipped. Each token keeps offsets into the decoded original, which
 * Phrase::quote uses to hand back the user's own text.
 */
#include "text.hpp"

#include <cstdint>
#include <optional>

namespace velmora::agent {
namespace {

char32_t lower(char32_t c) {
  // ASCII capitals gain 0x20, two further capital ranges move to their lowercase counterparts by
  // 0x20 and 0x50, one single pair is mapped directly, and every other code point is returned
  // unchanged.
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c == 0x0490) return 0x0491;
  return c;
}

// All of these are normalized to a plain apostrophe in words, so one stem matches whichever
// apostrophe the user typed.
bool is_apostrophe(char32_t c) { return c == U'\'' || c == 0x2019 || c == 0x02BC || c == U'`' || c == 0x2018; }

bool is_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0x0400 && c <= 0x04FF) ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Colon groups are folded base 60. Example: "1:20" gives 80, and "1:02:03" gives 62 after the
// second colon, then 62*60+3 = 3723.
std::optional<double> parse_clock(std::u32string_view text) {
  double total = 0;
  double part = 0;
  int groups = 0;
  std::size_t i = 0;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == U':'); ++i) {
    if (text[i] == U':') {
      total = total * 60 + part;
      part = 0;
      ++groups;
    } else {
      part = part * 10 + (text[i] - U'0');
    }
  }
  double fraction = 0;
  // Whatever follows the first character that is neither a digit nor a colon is read as fraction
  // digits, so "1:20.5" gives 80.5.
  if (i < text.size()) {
    double scale = 0.1;
    for (++i; i < text.size(); ++i, scale /= 10) fraction += (text[i] - U'0') * scale;
  }
  // More than two colons is rejected, and tokenize then drops the whole run.
  if (groups > 2) return std::nullopt;
  return total * 60 + part + fraction;
}

double parse_number(std::u32string_view text) {
  double value = 0;
  std::size_t i = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) value = value * 10 + (text[i] - U'0');
  // Either a point or a comma is taken as the decimal mark, so "2,5" gives 2.5.
  if (i < text.size() && (text[i] == U'.' || text[i] == U',')) {
    double scale = 0.1;
    for (++i; i < text.size() && is_digit(text[i]); ++i, scale /= 10) value += (text[i] - U'0') * scale;
  }
  return value;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // The count of continuation bytes comes from the lead byte's high bits: 0xxxxxxx, 110xxxxx,
    // 1110xxxx or 11110xxx; anything else is -1.
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
    // A bad lead byte or a sequence cut short by the end of the text becomes U+FFFD, and decoding
    // resumes at the very next byte.
    if (extra < 0 || i + extra >= text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps only the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two-, three- or
    // four-byte forms.
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // The byte count is chosen by code point size; for example, 0x456 is below 0x800 and gives the
    // two bytes D1 96.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string Phrase::quote(std::size_t from_token) const {
  if (from_token >= tokens.size()) return {};
  // The quote runs from the start of the chosen token to the end of the last token, so punctuation
  // between tokens is kept and anything after the last token is dropped.
  const std::size_t begin = tokens[from_token].begin;
  const std::size_t end = tokens.back().end;
  return original.substr(begin, end - begin);
}

Phrase tokenize(std::string_view utf8) {
  Phrase phrase;
  phrase.original = decode_utf8(utf8);
  const std::u32string& s = phrase.original;
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    if (is_digit(c)) {
      const std::size_t begin = i;
      bool clock = false;
      // A separator joins a number only when a digit follows it, so "1:20," and "5." end before
      // the mark.
      while (i < s.size() && (is_digit(s[i]) || ((s[i] == U':' || s[i] == U'.' || s[i] == U',') &&
                                                 i + 1 < s.size() && is_digit(s[i + 1])))) {
        clock = clock || s[i] == U':';
        ++i;
      }
      Token token{Token::Kind::number, s.substr(begin, i - begin), 0, begin, i};
      if (clock) {
        const auto seconds = parse_clock(token.text);
        // i is already past the run, so a clock with too many colons yields no token at all.
        if (!seconds) continue;
        token.kind = Token::Kind::clock;
        token.value = *seconds;
      } else {
        token.value = parse_number(token.text);
        std::size_t j = i;
        while (j < s.size() && s[j] == U' ') ++j;
        if (j < s.size() && s[j] == U'%') {
          token.kind = Token::Kind::percent;
          i = j + 1;
          token.end = i;
        }
      }
      phrase.tokens.push_back(std::move(token));
    } else if (is_letter(c)) {
      const std::size_t begin = i;
      std::u32string word;
      while (i < s.size()) {
        if (is_letter(s[i])) {
          word.push_back(lower(s[i]));
        } else if ((is_apostrophe(s[i]) || s[i] == U'-') && i + 1 < s.size() && is_letter(s[i + 1]) && !word.empty()) {
          word.push_back(is_apostrophe(s[i]) ? U'\'' : U'-');
        } else {
          break;
        }
        ++i;
      }
      phrase.tokens.push_back({Token::Kind::word, std::move(word), 0, begin, i});
    } else {
      ++i;
    }
  }
  return phrase;
}

}  // namespace velmora::agent
