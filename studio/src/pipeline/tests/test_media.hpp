#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::pipeline::testing {

// A stretch of the generated recording: a tone over a white picture, or silence over black.
struct Piece {
  double seconds = 0;
  bool tone = false;
};

enum class Container { mp4, mov, mkv, webm, vfr_mp4, wav, mp3, m4a, mp4_without_audio };

// Generates a small recording with ffmpeg's own sources.
void make_recording(const std::filesystem::path& file, const std::vector<Piece>& pieces, Container container);

// A fresh folder under the system temp directory, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where silences begin and end in a media file's sound, by ffmpeg's silencedetect.
std::vector<std::pair<double, double>> detect_silences(const std::filesystem::path& file, double min_seconds);
// Where the picture is black, by ffmpeg's blackdetect.
std::vector<std::pair<double, double>> detect_black(const std::filesystem::path& file, double min_seconds);

struct StreamLengths {
  double video = 0;
  double audio = 0;
  bool has_video = false;
};
StreamLengths stream_lengths(const std::filesystem::path& file);

}  // namespace velmora::pipeline::testing
