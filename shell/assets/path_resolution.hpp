#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace velmora::assets {

inline constexpr std::string_view app_scheme = "velmora";
inline constexpr std::string_view app_host = "localhost";
inline constexpr std::string_view host_page_key = "/index.html";

// `path` under the application's own origin, velmora://localhost.
std::string app_address(std::string_view path);

// The path of an address under the application's own origin, or nothing for any other origin.
std::optional<std::string> app_request_path(std::string_view uri);

// Percent-decodes, replacing bytes that are not UTF-8 with U+FFFD; a "%" without two hex digits stays.
std::string percent_decode(std::string_view path);

// The asset that answers a request path; every path yields one, the host page at the latest.
// The table must hold the host page (check with has_host_page).
const EmbeddedAsset& resolve_asset(AssetTable table, std::string_view request_path);

const EmbeddedAsset* find_asset(AssetTable table, std::string_view key);

bool has_host_page(AssetTable table);

}  // namespace velmora::assets
