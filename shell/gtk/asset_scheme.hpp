#pragma once

#include <webkit/webkit.h>

#include "assets/asset_table.hpp"

namespace velmora::gtk {

// Serves the asset table as the secure, CORS-enabled origin velmora://localhost of `context`.
// The table must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable& table);

}  // namespace velmora::gtk
