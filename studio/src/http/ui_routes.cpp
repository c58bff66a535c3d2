/*
 * Serves the built web interface from a folder. Unknown /api paths get a JSON 404. Plain relative
 * names are read from disk, with files under assets/ cached as immutable and everything else
 * marked no-cache. Any other path falls back to index.html so the interface can handle its own
 * routes.
 */
#include <fstream>
#include <sstream>
#include <system_error>

#include "http/route_support.h"
#include "http/routes.h"
#include "jobs/job_files.h"

namespace velmora::http {

namespace {

// The type is chosen by exact, case-sensitive extension, so ".HTML" becomes octet-stream.
std::string content_type_of(const std::filesystem::path& path) {
  const auto ext = path.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

bool send_file(httplib::Response& res, const std::filesystem::path& path,
               const std::string& cache_control) {
  std::error_code error;
  // The error_code overload makes a missing path or a directory return false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  res.set_header("Cache-Control", cache_control);
  res.set_content(content.str(), content_type_of(path));
  return true;
}

}  // namespace

void add_ui_routes(httplib::Server& server, const std::filesystem::path& ui_dir) {
  server.Get(R"(/.*)", [ui_dir](const httplib::Request& req, httplib::Response& res) {
    // rfind with position 0 is a prefix test.
    if (req.path.rfind("/api/", 0) == 0 || req.path == "/api") {
      send_error(res, 404, "Невідома операція API");
      return;
    }
    const std::string name = req.path.substr(1);
    // The name drops the leading slash; "/" gives "", which fails the check and falls through to
    // index.html.
    if (jobs::JobFiles::is_plain_relative_name(name)) {
      const bool hashed = name.rfind("assets/", 0) == 0;
      if (send_file(res, ui_dir / name,
                    hashed ? "public, max-age=31536000, immutable" : "no-cache")) {
        return;
      }
      // A missing asset gets a 404 rather than index.html, so a request for a script or stylesheet
      // is never answered with HTML.
      if (hashed) {
        send_error(res, 404, "Файл інтерфейсу не знайдено");
        return;
      }
    }
    if (!send_file(res, ui_dir / "index.html", "no-cache")) {
      send_error(res, 404, "Інтерфейс не зібрано: виконайте «npm run build» у теці ui");
    }
  });
}

}  // namespace velmora::http
