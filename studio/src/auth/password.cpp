/*
 * Hashes and verifies passwords through libsodium's crypto_pwhash string functions with the
 * interactive limits.
 */
#include "auth/password.h"

#include <sodium.h>

#include <stdexcept>

namespace velmora::auth {

std::string hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  // True only when the stored hash string matches the password.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace velmora::auth
