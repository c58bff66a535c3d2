#pragma once

#include <string>

namespace velmora::auth {

// 256 random bits as 64 hex digits.
std::string new_session_token();
// What the store keeps instead of the token itself.
std::string token_hash(const std::string& token);
// Random hex text of the given number of bytes, for identifiers.
std::string random_hex(std::size_t bytes);

}  // namespace velmora::auth
