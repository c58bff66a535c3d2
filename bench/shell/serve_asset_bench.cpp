/*
 * Picks the embedded script with the largest compressed size, then 200 times resolves its key
 * through the asset table and decompresses it as the scheme handler would, timing each pass. It
 * prints the median and 95th percentile in milliseconds, and exits with 1 when the table holds no
 * script.
 */
#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

#include "assets/brotli_codec.hpp"
#include "assets/path_resolution.hpp"

// What the scheme handler does for the largest script of the embedded interface, repeated.
int main() {
  using namespace velmora::assets;
  const EmbeddedAsset* script = nullptr;
  for (const EmbeddedAsset& asset : embedded_interface()) {
    // The strict comparison keeps the earlier asset when two scripts have the same compressed
    // size.
    if (asset.media_type == "text/javascript" && (!script || asset.compressed.size() > script->compressed.size())) {
      script = &asset;
    }
  }
  if (!script) {
    std::cerr << "the embedded interface has no script\n";
    return 1;
  }
  const std::string key(script->key);
  std::size_t size = 0;
  std::vector<double> micros;
  for (int i = 0; i < 200; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // Resolution is repeated on every pass, so each timing covers the key lookup and
    // percent-decoding as well as decompression.
    size = brotli_decompress(resolve_asset(embedded_interface(), key).compressed).size();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // Sorting turns indexes into percentiles: with 200 samples the median is micros[100] and the
  // 95th percentile micros[190].
  std::sort(micros.begin(), micros.end());
  std::cout << "serve " << key << " (" << script->compressed.size() << " B compressed, " << size
            << " B served): median " << micros[micros.size() / 2] / 1000.0 << " ms, p95 "
            << micros[micros.size() * 95 / 100] / 1000.0 << " ms over " << micros.size() << " requests\n";
}
