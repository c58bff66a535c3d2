/*
 * Checks and repairs UTF-8 by walking the input one sequence at a time. sequence_length measures
 * each sequence against the well-formed byte ranges, or reports how many bytes the invalid part
 * spans. The three public functions differ only in what they do with an invalid part:
 * decode_utf8_lossy replaces it and goes on, is_valid_utf8 rejects the whole input, and is_blank
 * treats the text as not blank. code_point_at only decodes sequences that sequence_length has
 * already measured as well formed.
 */
#include "text/utf8.hpp"

#include <cstdint>

namespace velmora::text {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The continuation count is the number of bytes after the lead; the second_min and second_max
// bounds apply only to the first continuation byte, and any later one must be 0x80–0xBF.
struct LeadByte {
  int continuation_count;
  unsigned char second_min;
  unsigned char second_max;
};

// Ranges of the Unicode well-formed byte sequences table; an invalid lead yields count -1.
LeadByte classify_lead(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  // The narrowed first-continuation ranges reject overlong forms (0xE0, 0xF0), the surrogates
  // U+D800–U+DFFF (0xED) and anything above U+10FFFF (0xF4); 0xC0, 0xC1 and 0xF5–0xFF fall through
  // to -1.
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

// Length of the well-formed sequence at `pos`, or the negated length of its maximal invalid subpart.
int sequence_length(std::string_view bytes, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return 1;
  const LeadByte kind = classify_lead(lead);
  if (kind.continuation_count < 0) return -1;
  for (int i = 1; i <= kind.continuation_count; ++i) {
    // Input that ends inside a sequence counts as one invalid part: for a trailing 0xE2 0x82 the
    // check fails at i == 2, so -2 covers both bytes.
    if (pos + i >= bytes.size()) return -i;
    const auto b = static_cast<unsigned char>(bytes[pos + i]);
    const unsigned char lo = i == 1 ? kind.second_min : 0x80;
    const unsigned char hi = i == 1 ? kind.second_max : 0xBF;
    // Only the bytes before i are consumed, so the rejected byte is read again as a lead: 0xE2
    // 0x41 gives -1, and then 0x41 decodes as a plain ASCII byte.
    if (b < lo || b > hi) return -i;
  }
  return kind.continuation_count + 1;
}

// Expects a positive length from sequence_length; any length other than 1, 2 or 3 is decoded as
// four bytes.
std::uint32_t code_point_at(std::string_view bytes, std::size_t pos, int length) {
  const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const int length = sequence_length(bytes, pos);
    if (length > 0) {
      out.append(bytes.substr(pos, static_cast<std::size_t>(length)));
      pos += static_cast<std::size_t>(length);
    } else {
      out.append(replacement_character);
      // Each invalid part becomes exactly one replacement: 0xE2 0x82 0x41 yields one replacement
      // followed by the 0x41 byte.
      pos += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const int length = sequence_length(bytes, pos);
    if (length < 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

bool is_blank(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const int length = sequence_length(utf8, pos);
    // Invalid bytes make the text not blank, and an empty input skips the loop and counts as
    // blank.
    if (length < 0 || !is_white_space(code_point_at(utf8, pos, length))) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace velmora::text
