/*
 * Sets the rules for a job's files: a fixed list of media names, a check that a relative name
 * stays inside its folder, and content types chosen from an extension that safe_extension has
 * first normalised.
 */
#include "jobs/job_files.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velmora::jobs {

const std::vector<std::string>& JobFiles::fixed_media_names() {
  static const std::vector<std::string> names = {"final.mp4",       "audio/before.m4a",
                                                 "audio/after.m4a", "captions.srt",
                                                 "captions.vtt",    "metadata.json"};
  return names;
}

bool JobFiles::is_plain_relative_name(const std::string& name) {
  // An empty name, a name over 255 bytes or a leading slash (an absolute path) is rejected
  // outright.
  if (name.empty() || name.size() > 255 || name.front() == '/') return false;
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  // Each slash-separated part is checked in turn. "assets/app.js" passes. For "a/", the second
  // pass starts at 2 == size and yields an empty part, so trailing and doubled slashes fail.
  while (start <= name.size()) {
    const auto end = std::min(name.find('/', start), name.size());
    const auto part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string JobFiles::content_type_for(const std::string& name) {
  static const std::map<std::string, std::string> types = {
      {"mp4", "video/mp4"},         {"m4a", "audio/mp4"},
      {"srt", "application/x-subrip; charset=utf-8"},
      {"vtt", "text/vtt; charset=utf-8"},
      {"json", "application/json"}, {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"png", "image/png"},
      {"webp", "image/webp"},
  };
  // An unknown or unusable extension reaches this lookup as "bin" and maps to octet-stream.
  auto it = types.find(safe_extension(name));
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string safe_extension(const std::string& filename) {
  // Both slash kinds are separators, so folders in a Windows-style name are dropped too.
  const auto slash = filename.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? filename : filename.substr(slash + 1);
  const auto dot = base.rfind('.');
  // No dot, a trailing dot, or more than 8 characters after the dot gives "bin". "clip.MP4"
  // becomes "mp4", and ".mp4" alone also yields "mp4".
  if (dot == std::string::npos || dot + 1 >= base.size() || base.size() - dot - 1 > 8) {
    return "bin";
  }
  std::string ext = base.substr(dot + 1);
  // Any non-alphanumeric character, as in "a.tar-gz", gives "bin".
  if (!std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c); })) {
    return "bin";
  }
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace velmora::jobs
