#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::assets {

struct BrotliError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string brotli_compress(std::string_view bytes);

// Throws BrotliError when the input is not one complete brotli stream.
std::string brotli_decompress(std::span<const unsigned char> compressed);

}  // namespace velmora::assets
