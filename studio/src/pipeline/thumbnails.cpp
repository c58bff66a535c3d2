/*
 * Writes three JPEG stills of the video, at 10%, 50% and 85% of its duration, named thumb_1.jpg to
 * thumb_3.jpg. Each is written to partial_path(target) and only passed to commit_partial after
 * run_ffmpeg returns.
 */
#include "thumbnails.hpp"

#include <array>

#include "atomic_file.hpp"
#include "ffmpeg_call.hpp"

namespace velmora::pipeline {

std::vector<std::string> extract_thumbnails(const std::filesystem::path& video, double duration,
                                            const std::filesystem::path& folder, CancelToken& cancel) {
  constexpr std::array<double, 3> kPositions{0.1, 0.5, 0.85};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kPositions.size(); ++i) {
    std::string name = "thumb_" + std::to_string(i + 1) + ".jpg";
    auto target = folder / name;
    auto argv = ffmpeg_head();
    // With duration 60 the seeks are 6, 30 and 51 s. The scale filter caps the width at 1280 and
    // picks an even height.
    argv.insert(argv.end(), {"-ss", seconds_arg(duration * kPositions[i]), "-i", video.string(), "-frames:v", "1",
                             "-vf", "scale='min(1280,iw)':-2", "-q:v", "3", "-f", "image2", "-update", "1",
                             partial_path(target).string()});
    // A failure or cancel throws here, so names only lists committed files.
    run_ffmpeg(std::move(argv), 0, {}, cancel);
    commit_partial(target);
    names.push_back(name);
  }
  return names;
}

}  // namespace velmora::pipeline
