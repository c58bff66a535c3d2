#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "http/api_context.h"
#include "http/request_guard.h"

namespace velmora::http {

struct ServerOptions {
  std::vector<std::string> allowed_origins;
  std::string host_check = "auto";
  std::filesystem::path ui_dir;
};

// The engine's HTTP front: one listener per address, all with the same routes and guards.
class ApiServer {
 public:
  ApiServer(ApiContext& ctx, ServerOptions options);
  ~ApiServer();

  // Binds every host on the port (0: any free port, the same for all); answers the port.
  // Throws std::runtime_error with a clear message when an address cannot be used.
  int bind(const std::vector<std::string>& hosts, int port);
  // Serves until stop().
  void run();
  void stop();

 private:
  std::unique_ptr<httplib::Server> make_listener();

  ApiContext& ctx_;
  ServerOptions options_;
  OriginPolicy origins_;
  bool loopback_only_ = true;
  std::vector<std::unique_ptr<httplib::Server>> listeners_;
};

}  // namespace velmora::http
