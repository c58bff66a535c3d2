/*
 * Opens the file right away, so a file that cannot be opened throws before any response is sent.
 * The library then gets a content provider that reads the file lazily.
 */
#include "http/file_body.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace velmora::http {

void stream_file(httplib::Response& res, const std::filesystem::path& path, uint64_t offset,
                 uint64_t length, const std::string& content_type) {
  // The shared_ptr is copied into the provider, which keeps the file open across calls and closes
  // it when the last copy is destroyed.
  std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!file) throw std::runtime_error("cannot open " + path.string());
  res.set_content_provider(
      static_cast<size_t>(length), content_type,
      [file, offset](size_t at, size_t size, httplib::DataSink& sink) {
        constexpr size_t kChunk = 64 * 1024;
        // Each call reads at most 64 KiB from offset+at and the library calls again for the rest.
        // A failed seek or an empty read returns false and ends the response.
        std::vector<char> buffer(std::min(size, kChunk));
        if (fseeko(file.get(), static_cast<off_t>(offset + at), SEEK_SET) != 0) return false;
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        return got > 0 && sink.write(buffer.data(), got);
      });
}

}  // namespace velmora::http
