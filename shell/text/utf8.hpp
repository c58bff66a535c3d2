#pragma once

#include <string>
#include <string_view>

namespace velmora::text {

// Bytes as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// True when the text is empty or every character has the Unicode White_Space property.
bool is_blank(std::string_view utf8);

}  // namespace velmora::text
