#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::http {

// Streams length bytes of a file from offset, in small chunks, never the whole file at once.
void stream_file(httplib::Response& res, const std::filesystem::path& path, uint64_t offset,
                 uint64_t length, const std::string& content_type);

}  // namespace velmora::http
