#pragma once

#include <string>

namespace velmora::auth {

inline constexpr std::size_t kMinPasswordLength = 8;

// Argon2id in libsodium's self-describing text form.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

}  // namespace velmora::auth
