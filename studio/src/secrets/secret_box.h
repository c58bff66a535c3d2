#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::secrets {

class SecretBox {
 public:
  static constexpr std::size_t kKeySize = 32;
  using Key = std::array<unsigned char, kKeySize>;

  explicit SecretBox(const Key& key) : key_(key) {}

  // The key from VELMORA_SECRET_KEY-style text (64 hex digits) when given, else from
  // <data>/secret.key, created with mode 0600 on first use. Throws with a clear message.
  static SecretBox load(const std::filesystem::path& data_dir,
                        const std::optional<std::string>& key_text);

  // Text form: base64 of nonce followed by ciphertext.
  std::string seal(const std::string& plain) const;
  // nullopt when the text was not sealed with this key.
  std::optional<std::string> open(const std::string& sealed) const;

 private:
  Key key_;
};

}  // namespace velmora::secrets
