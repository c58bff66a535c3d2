/*
 * Keeps one 32-byte symmetric key and uses libsodium's secretbox to turn strings into base64 text
 * and back. load takes the key from hex text when given, otherwise reads or creates a key file in
 * the data directory; seal and open then use that key, with a fresh random nonce for each sealed
 * string.
 */
#include "secrets/secret_box.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velmora::secrets {

namespace {

std::runtime_error key_error(const std::string& what) { return std::runtime_error(what); }

// A single read must return all 32 bytes; a shorter file is refused rather than padded with zeros.
SecretBox::Key read_key_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw key_error("cannot read " + file.string() + ": " + std::strerror(errno));
  SecretBox::Key key{};
  const ssize_t got = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(key.size())) {
    throw key_error(file.string() + " is not a 32-byte key; restore it from a backup");
  }
  return key;
}

SecretBox::Key create_key_file(const std::filesystem::path& file) {
  SecretBox::Key key{};
  randombytes_buf(key.data(), key.size());
  // The key is written to a temporary file, synced, then renamed onto the final name, so a crash
  // leaves either no key file or a complete one.
  const auto temp = file.string() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw key_error("cannot create " + temp + ": " + std::strerror(errno));
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  // On failure the temporary file is removed so a later start does not find a partial key.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw key_error("cannot write " + file.string() + ": " + std::strerror(errno));
  }
  return key;
}

}  // namespace

SecretBox SecretBox::load(const std::filesystem::path& data_dir,
                          const std::optional<std::string>& key_text) {
  if (key_text) {
    Key key{};
    std::size_t length = 0;
    // The hex must decode to exactly 32 bytes; 62 digits decode to 31 and are refused.
    if (sodium_hex2bin(key.data(), key.size(), key_text->data(), key_text->size(), nullptr,
                       &length, nullptr) != 0 ||
        length != key.size()) {
      throw key_error("VELMORA_SECRET_KEY must be 64 hex digits (32 bytes)");
    }
    return SecretBox(key);
  }
  const auto file = data_dir / "secret.key";
  if (std::filesystem::exists(file)) {
    ::chmod(file.c_str(), 0600);
    return SecretBox(read_key_file(file));
  }
  return SecretBox(create_key_file(file));
}

std::string SecretBox::seal(const std::string& plain) const {
  // The layout is a 24-byte nonce, a 16-byte MAC and the ciphertext, so an empty string seals to
  // 40 bytes, or 56 base64 characters.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 plain.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        key_.data());
  // The encoded-length macro counts the terminating NUL, which the resize then drops from the
  // string.
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<std::string> SecretBox::open(const std::string& sealed) const {
  // Decoded base64 is never longer than its text, so sealed.size() bytes are enough.
  std::vector<unsigned char> box(sealed.size());
  std::size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // A failed authentication, from a different key or altered text, also yields nullopt.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(),
                                 key_.data()) != 0) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace velmora::secrets
