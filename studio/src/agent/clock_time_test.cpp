/*
 * Tests the moment reading, clock formatting, tokenizing and UTF-8 helpers from clock_time.hpp,
 * each through a table of inputs and expected outputs. find_times is always fed what tokenize
 * produces, so the two are checked together.
 */
#include "clock_time.hpp"

#include <gtest/gtest.h>

namespace velmora::agent {
namespace {

// Each row pairs a message with the seconds expected, in the order they appear; an empty list
// means no moment is read, as with a bare count like "2 паузи", a percentage or a four-part clock.
TEST(FindTimes, ReadsTheWaysPeopleNameAMoment) {
  const struct {
    const char* text;
    std::vector<double> times;
  } cases[] = {
      {"поверни паузу на 1:23", {83}},
      {"на 1:02:05 і на 0:07", {3725, 7}},
      {"at 1:23.5", {83.5}},
      {"поверни паузу на 90 с", {90}},
      {"на 90с", {90}},
      {"1 хв 30 с", {90}},
      {"на 2 хвилині 5 секунді", {125}},
      {"1 хв 30", {90}},
      {"1 година 2 хвилини", {3720}},
      {"на 25-й секунді", {25}},
      {"at 42s", {42}},
      {"restore the cut at 42", {42}},
      {"1m30s", {90}},
      {"at 2 minutes 5 seconds", {125}},
      {"0.5 sec", {0.5}},
      {"поверни 2 паузи", {}},
      {"ріж на 20% щільніше", {}},
      {"перепиши опис", {}},
      {"1:2:3:4", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_times(tokenize(c.text)), c.times);
  }
}

// format_clock truncates rather than rounds, so 59.99 gives 0:59, negative seconds clamp to 0:00,
// and hours appear from 3600 on, so 3725.4 gives 1:02:05.
TEST(FormatClock, DropsFractionsLikeThePlayer) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"}, {-3, "0:00"}, {59.99, "0:59"}, {83, "1:23"}, {3599, "59:59"}, {3725.4, "1:02:05"}};
  for (const auto& c : cases) EXPECT_EQ(format_clock(c.seconds), c.text) << c.seconds;
}

// Dashes and guillemets yield no tokens, so six words remain; the typographic apostrophe becomes
// ASCII in the token, while quote(2) returns the original text from the third token to the end.
TEST(Tokenize, LowersUkrainianAndQuotesTheOriginal) {
  const Phrase phrase = tokenize("НЕ ВИРІЗАЙ «Ґанок» і Їжака — Запам’ятай");
  ASSERT_EQ(phrase.tokens.size(), 6u);
  EXPECT_EQ(phrase.tokens[2].text, U"ґанок");
  EXPECT_EQ(phrase.tokens[4].text, U"їжака");
  EXPECT_EQ(phrase.tokens[5].text, U"запам'ятай");
  EXPECT_EQ(encode_utf8(phrase.quote(2)), "Ґанок» і Їжака — Запам’ятай");
}

// A lone lead byte at the end and an invalid byte each decode to U+FFFD, while valid two-, three-
// and four-byte sequences round-trip unchanged.
TEST(Utf8, BrokenBytesBecomeReplacementCharacters) {
  EXPECT_EQ(decode_utf8("a\xD0"), U"a\uFFFD");
  EXPECT_EQ(decode_utf8("\xFF" "b"), U"\uFFFDb");
  EXPECT_EQ(encode_utf8(decode_utf8("пауза ✓ 😀")), "пауза ✓ 😀");
}

}  // namespace
}  // namespace velmora::agent
