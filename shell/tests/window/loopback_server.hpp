#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::window_test {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string origin;
  std::string authorization;
  std::string body;
};

// An HTTP server on 127.0.0.1 that lets the page at velmora://localhost in, records every request
// it receives, and serves files of `media` under /media/.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::filesystem::path& media);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return server_; }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<RecordedRequest> requests() const;

  // Requests matching `match`, once at least `count` have arrived within `timeout`; else the ones so far.
  std::vector<RecordedRequest> wait_for(std::size_t count, const std::function<bool(const RecordedRequest&)>& match,
                                        std::chrono::milliseconds timeout) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace velmora::window_test
