/*
 * Builds the fixed description of the shell and refuses an asset table without the host page, so
 * later resolve_asset calls on that table always find an asset. The assets span views the caller's
 * table, which must outlive the description.
 */
#include "core/app_description.hpp"

#include "assets/path_resolution.hpp"

namespace velmora::core {

AppDescription build_app_description(assets::AssetTable assets) {
  if (!assets::has_host_page(assets)) {
    throw DescriptionError("the embedded interface has no " + std::string(assets::host_page_key));
  }
  return AppDescription{
      .product_name = "Velmora",
      .version = "2.0.0",
      .identifier = "global.brisholt.velmora",
      .summary = "Velmora — AI video processing workstation",
      .window = {.label = "main", .title = "Velmora Studio", .width = 1320, .height = 860, .min_width = 900,
                 .min_height = 620},
      .assets = assets,
  };
}

}  // namespace velmora::core
