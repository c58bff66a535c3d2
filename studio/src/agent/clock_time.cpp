/*
 * Finds moments of time in a tokenized phrase and formats seconds as a clock. find_times scans
 * tokens from left to right: clock tokens are taken as they are, and a number with a unit word
 * after it starts a compound that keeps adding strictly smaller units. A bare number counts only
 * after a word that points at a moment. format_clock turns seconds back into the "m:ss" or
 * "h:mm:ss" form.
 */
#include "clock_time.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace velmora::agent {
namespace {

using Tokens = std::vector<Token>;

bool one_of(std::u32string_view word, std::initializer_list<std::u32string_view> words) {
  for (auto w : words)
    if (word == w) return true;
  return false;
}

// Seconds per unit the word names, or 0 when it is no unit of time.
double unit_seconds(std::u32string_view w) {
  // Cyrillic units match by stem so that inflected forms count; English ones must match a listed
  // word exactly.
  if (w.starts_with(U"год") || one_of(w, {U"h", U"hr", U"hrs", U"hour", U"hours"})) return 3600;
  if (w.starts_with(U"хв") || one_of(w, {U"m", U"min", U"mins", U"minute", U"minutes"})) return 60;
  if (w.starts_with(U"сек") || one_of(w, {U"с", U"s", U"sec", U"secs", U"second", U"seconds"})) return 1;
  return 0;
}

bool ordinal_suffix(std::u32string_view w) {
  return one_of(w, {U"й", U"ій", U"ий", U"а", U"у", U"та", U"ту", U"ої", U"th", U"st", U"nd", U"rd"});
}

bool points_at_moment(std::u32string_view w) {
  return one_of(w, {U"на", U"о", U"біля", U"близько", U"at", U"around", U"about"});
}

bool is_word(const Tokens& t, std::size_t i) { return i < t.size() && t[i].kind == Token::Kind::word; }
bool is_number(const Tokens& t, std::size_t i) { return i < t.size() && t[i].kind == Token::Kind::number; }

// The unit after a figure at i (an ordinal ending may stand between): its seconds and the index after it.
std::pair<double, std::size_t> unit_after(const Tokens& t, std::size_t i) {
  std::size_t j = i + 1;
  // An ordinal ending is skipped only when a unit word follows it, so a number, an ending and a
  // unit read as that unit, and the ending alone does not end the search for one.
  if (is_word(t, j) && ordinal_suffix(t[j].text) && is_word(t, j + 1) && unit_seconds(t[j + 1].text) > 0) ++j;
  if (is_word(t, j)) {
    const double unit = unit_seconds(t[j].text);
    if (unit > 0) return {unit, j + 1};
  }
  // With no unit, the index returned is just the one after the figure.
  return {0, i + 1};
}

}  // namespace

std::vector<double> find_times(const Phrase& phrase) {
  const Tokens& t = phrase.tokens;
  std::vector<double> times;
  for (std::size_t i = 0; i < t.size();) {
    if (t[i].kind == Token::Kind::clock) {
      times.push_back(t[i].value);
      ++i;
      continue;
    }
    if (!is_number(t, i)) {
      ++i;
      continue;
    }
    auto [unit, next] = unit_after(t, i);
    if (unit == 0) {
      // A number alone counts only after words such as "at" or "на": "at 42" gives 42, while a
      // plain "42" is ignored.
      if (i > 0 && is_word(t, i - 1) && points_at_moment(t[i - 1].text)) times.push_back(t[i].value);
      ++i;
      continue;
    }
    // A trace: "1 хв 30 с" gives 1 × 60 = 60, then 30 with a unit of 1 second, smaller than 60,
    // adds 30 for 90.
    double total = t[i].value * unit;
    while (is_number(t, next)) {
      const auto [smaller, after] = unit_after(t, next);
      // After minutes a bare number is read as seconds and ends the compound: "1 хв 30" also gives
      // 90.
      if (smaller == 0 && unit == 60) {
        total += t[next].value;
        ++next;
        break;
      }
      // A unit that is not smaller ends the compound: "30 с 1 хв" yields 30 and then 60 as two
      // separate times.
      if (smaller == 0 || smaller >= unit) break;
      total += t[next].value * smaller;
      unit = smaller;
      next = after;
    }
    times.push_back(total);
    i = next;
  }
  return times;
}

std::string format_clock(double seconds) {
  // Zero or negative seconds show as 0:00, and fractions are floored: 83.9 gives "1:23" and 3725
  // gives "1:02:05".
  const long whole = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
  const long h = whole / 3600;
  const long m = whole % 3600 / 60;
  const long s = whole % 60;
  std::array<char, 32> buffer{};
  if (h > 0)
    std::snprintf(buffer.data(), buffer.size(), "%ld:%02ld:%02ld", h, m, s);
  else
    std::snprintf(buffer.data(), buffer.size(), "%ld:%02ld", m, s);
  return buffer.data();
}

}  // namespace velmora::agent
