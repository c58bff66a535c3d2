/*
 * Writes files under a ".partial" sibling name and renames them over the real name when complete,
 * so readers never see a half-written file. remove_partials clears what an interrupted step left
 * behind.
 */
#include "atomic_file.hpp"

#include <fstream>
#include <vector>
#include <system_error>

namespace velmora::pipeline {

std::filesystem::path partial_path(const std::filesystem::path& target) {
  // The extension stays last so tools still pick the format from the name.
  return target.parent_path() / (target.stem().string() + ".partial" + target.extension().string());
}

void commit_partial(const std::filesystem::path& target) {
  // This overload throws on failure and replaces any existing target.
  std::filesystem::rename(partial_path(target), target);
}

void remove_partials(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // stem().extension() finds ".partial" in "final.partial.mp4". Paths are collected first and
    // removed afterwards, so the tree is not changed while it is being walked; an iteration error
    // ends the walk quietly.
    if (it->is_regular_file() && it->path().stem().extension() == ".partial") stale.push_back(it->path());
  }
  for (const auto& file : stale) std::filesystem::remove(file, ec);
}

void write_file_atomically(const std::filesystem::path& target, std::string_view content) {
  std::filesystem::create_directories(target.parent_path());
  auto partial = partial_path(target);
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    // Flushing before the state check catches write failures before the rename. A throw leaves the
    // partial behind and the real file untouched.
    if (!out) throw std::system_error(errno, std::generic_category(), "write " + partial.string());
  }
  commit_partial(target);
}

}  // namespace velmora::pipeline
