/*
 * Maps addresses under the application's own origin to embedded assets. app_request_path strips
 * the origin and any query or fragment; resolve_asset then percent-decodes the path and tries
 * candidate keys in turn, ending at the host page. Because of that last fallback, the table must
 * hold the host page, which has_host_page checks.
 */
#include "assets/path_resolution.hpp"

#include <stdexcept>

#include "text/utf8.hpp"

namespace velmora::assets {
namespace {

// -1 marks a character that is not a hex digit, so the caller can test both digits before using
// either.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string app_address(std::string_view path) {
  return std::string(app_scheme) + "://" + std::string(app_host) + std::string(path);
}

std::optional<std::string> app_request_path(std::string_view uri) {
  const std::string origin = app_address("");
  if (!uri.starts_with(origin)) return std::nullopt;
  std::string_view rest = uri.substr(origin.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
  rest = rest.substr(0, rest.find_first_of("?#"));
  return std::string(rest);
}

std::string percent_decode(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both hex digits must exist and be valid: "%2F" becomes '/', while "%4" at the end or "%zz"
    // is copied as it stands.
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2])));
      i += 2;
    } else {
      bytes.push_back(path[i]);
    }
  }
  // Validation runs only after all escapes are joined, so a multi-byte sequence such as "%C3%A9"
  // becomes one character.
  return text::decode_utf8_lossy(bytes);
}

const EmbeddedAsset* find_asset(AssetTable table, std::string_view key) {
  for (const EmbeddedAsset& asset : table) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

bool has_host_page(AssetTable table) { return find_asset(table, host_page_key) != nullptr; }

const EmbeddedAsset& resolve_asset(AssetTable table, std::string_view request_path) {
  // One trailing slash is dropped, so "/docs/" is resolved like "/docs".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  const std::string decoded = percent_decode(request_path);
  // Empty paths become index.html, and the leading slash is removed before the candidates are
  // built: "/about" tries "/about", "/about.html", "/about/index.html", then the host page.
  const std::string name = decoded.empty() ? "index.html" : decoded.substr(decoded.starts_with('/') ? 1 : 0);
  for (const std::string& key : {"/" + name, "/" + name + ".html", "/" + name + "/index.html",
                                 std::string(host_page_key)}) {
    if (const EmbeddedAsset* asset = find_asset(table, key)) return *asset;
  }
  // Reached only when even the host page is missing from the table.
  throw std::logic_error("asset table without a host page");
}

}  // namespace velmora::assets
