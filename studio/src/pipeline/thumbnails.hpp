#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cancel_token.hpp"

namespace velmora::pipeline {

// Frames of the final video for the poster and covers; returns the media names written into `folder`.
std::vector<std::string> extract_thumbnails(const std::filesystem::path& video, double duration,
                                            const std::filesystem::path& folder, CancelToken& cancel);

}  // namespace velmora::pipeline
