#pragma once

#include <span>
#include <string_view>

namespace velmora::assets {

// One file of the interface's build output, kept brotli-compressed in the executable.
struct EmbeddedAsset {
  std::string_view key;         // "/index.html", "/assets/index-<hash>.js"
  std::string_view media_type;  // "text/html", "text/javascript", "text/css"
  std::span<const unsigned char> compressed;
};

using AssetTable = std::span<const EmbeddedAsset>;

// The interface compiled into this executable; defined by the generated source.
AssetTable embedded_interface();

}  // namespace velmora::assets
