#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::agent {

std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

struct Token {
  enum class Kind { word, number, clock, percent };
  Kind kind = Kind::word;
  std::u32string text;  // lower case, apostrophes unified
  double value = 0;     // seconds for a clock, the figure for a number or percent
  std::size_t begin = 0;
  std::size_t end = 0;  // offsets into Phrase::original
};

// A message split into words and figures; offsets let callers quote the user's own words.
struct Phrase {
  std::u32string original;
  std::vector<Token> tokens;

  std::u32string quote(std::size_t from_token) const;
};

Phrase tokenize(std::string_view utf8);

}  // namespace velmora::agent
