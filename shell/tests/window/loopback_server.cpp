/*
 * An HTTP server on a free loopback port, run on its own thread, that serves a media folder under
 * /media and records every request for tests to inspect. Recording happens in a post-routing
 * handler under a mutex, which also adds CORS headers allowing the application's origin; OPTIONS
 * on any path gets 204 for preflight. wait_for polls the record until enough requests match.
 */
#include "window/loopback_server.hpp"

#include "window/desktop_session.hpp"

namespace velmora::window_test {

LoopbackServer::LoopbackServer(const std::filesystem::path& media) {
  server_.set_mount_point("/media", media.string());
  // Recorded after routing, when the body has been read.
  server_.set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back({request.method, request.path, request.get_header_value("Origin"),
                           request.get_header_value("Authorization"), request.body});
    }
    response.set_header("Access-Control-Allow-Origin", "velmora://localhost");
    response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
  });
  server_.Options(".*", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  // Binding before the thread starts means the port is known as soon as the constructor returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
  server_.stop();
  // stop makes listen_after_bind return, so join does not block.
  thread_.join();
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> LoopbackServer::wait_for(std::size_t count,
                                                      const std::function<bool(const RecordedRequest&)>& match,
                                                      std::chrono::milliseconds timeout) const {
  std::vector<RecordedRequest> matching;
  wait_until(
      [&] {
        matching.clear();
        for (const RecordedRequest& request : requests()) {
          if (match(request)) matching.push_back(request);
        }
        return matching.size() >= count;
      },
      timeout);
  return matching;
}

}  // namespace velmora::window_test
