#pragma once

#include <stdexcept>
#include <string_view>

#include "assets/asset_table.hpp"

namespace velmora::core {

struct WindowSettings {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

// Everything the shell decides about itself; built in, never read from the command line or a file.
struct AppDescription {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // also names the web view's persistent data folder
  std::string_view summary;
  WindowSettings window;
  assets::AssetTable assets;
};

struct DescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws DescriptionError when the asset table cannot serve the start page.
AppDescription build_app_description(assets::AssetTable assets);

}  // namespace velmora::core
