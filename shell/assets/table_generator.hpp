#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::assets {

struct GeneratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string_view media_type_for(const std::filesystem::path& file);

// C++ source defining embedded_interface() with every file under `dist`, brotli-compressed.
// Throws GeneratorError when `dist` has no index.html.
std::string generate_table_source(const std::filesystem::path& dist);

// Writes only when the content differs, so an unchanged interface rebuilds nothing.
bool write_if_changed(const std::filesystem::path& file, std::string_view content);

}  // namespace velmora::assets
