/*
 * Checks the UTF-8 helpers against tables of cases: lossy decoding must put one U+FFFD in place of
 * each maximal invalid subsequence, and blankness must count only characters with the Unicode
 * White_Space property.
 */
#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace velmora::text {
namespace {

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSubsequence) {
  const struct {
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {"", ""},
      {"studio", "studio"},
      {"Папка ✓ 😀", "Папка ✓ 😀"},
      {"a\xFF" "b", "a\uFFFD" "b"},
      {"\xC0\x80", "\uFFFD\uFFFD"},                 // overlong lead is invalid on its own
      {"\xE2\x82", "\uFFFD"},                       // truncated three-byte sequence is one subpart
      {"\xE2\x82" "A", "\uFFFD" "A"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},       // surrogate half
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", "\uFFFD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.decoded) << testing::PrintToString(c.bytes);
    // A string is valid exactly when lossy decoding returns it unchanged, so one table tests both
    // functions; the embedded NUL case shows that a zero byte counts as valid.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.decoded) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, BlankMeansOnlyUnicodeWhiteSpace) {
  const struct {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"\t\n\v\f\r", true},
      {"\u00A0\u2003\u3000\u2028\u0085", true},
      {" a ", false},
      {"\u200B", false},  // zero width space has no White_Space property
      {"\uFEFF", false},
      {"\xFF", false},
  };
  // An empty string counts as blank, while a stray invalid byte does not.
  for (const auto& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace velmora::text
