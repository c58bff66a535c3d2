/*
 * Parses a single Range header value against a known file size into whole, partial or
 * unsatisfiable. Numbers are parsed strictly as unsigned values, and spaces and tabs are trimmed
 * around each piece.
 */
#include "http/byte_range.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace velmora::http {

namespace {

// Accepts only text that is all digits and fits in uint64_t. Empty, signed, partly numeric or
// overflowing text gives nullopt.
std::optional<uint64_t> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

ByteRange parse_byte_range(const std::string& header, uint64_t size) {
  const ByteRange whole{ByteRange::Kind::whole, 0, size};
  constexpr std::string_view prefix = "bytes=";
  std::string_view spec = trim(header);
  if (spec.substr(0, prefix.size()) != prefix) return whole;
  spec = trim(spec.substr(prefix.size()));
  // A list of ranges is not served piecewise; the whole file is sent instead.
  if (spec.find(',') != std::string_view::npos) return whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));
  const ByteRange unsatisfiable{ByteRange::Kind::unsatisfiable, 0, 0};

  // The suffix form "-N" asks for the last N bytes, clamped to the file. For example, "-500" on a
  // 200-byte file gives offset 0 and length 200, and on a 1000-byte file gives offset 500 and
  // length 500.
  if (first_text.empty()) {
    auto suffix = number(last_text);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return unsatisfiable;
    const uint64_t length = *suffix < size ? *suffix : size;
    return {ByteRange::Kind::partial, size - length, length};
  }
  auto first = number(first_text);
  if (!first) return whole;
  std::optional<uint64_t> last;
  if (!last_text.empty()) {
    last = number(last_text);
    if (!last || *last < *first) return whole;
  }
  // On a 1000-byte file, "100-" and "100-5000" both give offset 100, end 999 and length 900,
  // because a last byte beyond the file is clamped to size-1. "1000-" is unsatisfiable.
  if (*first >= size) return unsatisfiable;
  const uint64_t end = last && *last < size ? *last : size - 1;
  return {ByteRange::Kind::partial, *first, end - *first + 1};
}

}  // namespace velmora::http
