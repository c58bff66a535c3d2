/*
 * Makes random hex identifiers and session tokens with libsodium, and hashes tokens with SHA-256
 * for storage.
 */
#include "auth/session_token.h"

#include <sodium.h>

#include <vector>

namespace velmora::auth {

namespace {
std::string to_hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex writes a terminating NUL, so the buffer gets one extra byte, which is then
  // popped.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}
}  // namespace

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> data(bytes);
  randombytes_buf(data.data(), data.size());
  return to_hex(data.data(), data.size());
}

// 32 bytes give 64 hex digits.
std::string new_session_token() { return random_hex(32); }

std::string token_hash(const std::string& token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  // A SHA-256 digest, returned as 64 hex digits.
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return to_hex(digest, sizeof digest);
}

}  // namespace velmora::auth
