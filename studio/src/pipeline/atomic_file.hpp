#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::pipeline {

// A sibling name for a file being made; renamed over the real name only when complete.
std::filesystem::path partial_path(const std::filesystem::path& target);

// Moves a finished partial file into place; the rename is atomic within one folder.
void commit_partial(const std::filesystem::path& target);

// Drops what an interrupted step left half-made anywhere under `folder`.
void remove_partials(const std::filesystem::path& folder);

void write_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace velmora::pipeline
