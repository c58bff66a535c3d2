/*
 * Serves one media file of the caller with byte-range support. The service resolves the path parts
 * to a file, the file size drives the Range parsing, and the chosen span is streamed.
 */
#include <system_error>

#include "http/byte_range.h"
#include "http/file_body.h"
#include "http/route_support.h"
#include "http/routes.h"

namespace velmora::http {

void add_media_routes(httplib::Server& server, ApiContext& ctx) {
  server.Get(R"(/api/media/([^/]+)/(.+))", guarded([&ctx](const auto& req, auto& res) {
    res.set_header("Referrer-Policy", "no-referrer");
    const auto user = require_user(ctx, req, true);
    const auto media = ctx.media.resolve(user, req.matches[1], req.matches[2]);
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(media.path, error);
    if (error) throw std::runtime_error("cannot read size of " + media.path.string());
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("Cache-Control", "private, no-store");
    const auto range = parse_byte_range(req.get_header_value("Range"), size);
    switch (range.kind) {
      case ByteRange::Kind::unsatisfiable:
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        send_error(res, 416, "Запитаний діапазон байтів поза межами файлу");
        return;
      case ByteRange::Kind::partial:
        res.status = 206;
        // The end in Content-Range is inclusive, so offset 100 and length 900 on a 1000-byte file
        // give "bytes 100-999/1000".
        res.set_header("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                            std::to_string(range.offset + range.length - 1) +
                                            "/" + std::to_string(size));
        break;
      case ByteRange::Kind::whole:
        res.status = 200;
        break;
    }
    // For a whole response, parse_byte_range gives offset 0 and the full size as the length.
    stream_file(res, media.path, range.offset, range.length, media.content_type);
  }));
}

}  // namespace velmora::http
