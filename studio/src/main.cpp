/*
 * Starts the studio. It reads configuration from arguments and environment, starts libsodium,
 * prepares the data folder, builds the engine and starts the worker pool. It then binds the HTTP
 * server to the configured hosts or loopback defaults and runs until SIGINT or SIGTERM. Stop
 * signals are blocked before any thread exists, so every thread inherits the mask and only the
 * dedicated waiter receives them through sigwait.
 */
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/engine.h"
#include "config/config.h"
#include "http/api_server.h"
#include "pipeline/worker/worker_pool.hpp"

namespace {

std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool ipv6_loopback_available() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  // Binding ::1 with port zero lets the kernel pick a free port; success only shows IPv6 loopback
  // is usable, and the socket is closed at once.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string url_host(const std::string& host) {
  // An IPv6 literal contains colons and needs brackets in a URL: "::1" becomes "[::1]".
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // This must come before any thread is created, or that thread could take the signal with its
  // default action.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a closed client connection then returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  velmora::config::Config config;
  try {
    config = velmora::config::parse_config(std::vector<std::string>(argv + 1, argv + argc),
                                           environment, VELMORA_DEFAULT_UI_DIR);
  } catch (const velmora::config::ConfigError& error) {
    std::cerr << "velmora-studio: " << error.what() << "\n";
    // Exit status 2 marks a configuration error; runtime failures below exit with 1.
    return 2;
  }
  if (config.show_help) {
    std::cout << velmora::config::usage_text();
    return 0;
  }
  if (sodium_init() < 0) {
    std::cerr << "velmora-studio: libsodium could not start\n";
    return 1;
  }

  try {
    velmora::app::prepare_data_dir(config.data_dir);
    velmora::app::Engine engine(config);
    velmora::pipeline::WorkerPool workers(engine.job_store(), engine.job_service(), engine.user_store(),
                                          config.workers);
    workers.start();
    velmora::http::ApiServer server(engine.api(), {config.allow_origins, config.host_check, config.ui_dir});
    std::vector<std::string> hosts = config.hosts;
    if (hosts.empty()) {
      // With no hosts configured the server listens on loopback only, adding ::1 when the probe
      // succeeds.
      hosts = {"127.0.0.1"};
      if (ipv6_loopback_available()) hosts.push_back("::1");
    }
    // The printed port is the one bind returned, not necessarily config.port.
    const int port = server.bind(hosts, config.port);
    for (const auto& host : hosts) {
      std::cout << "velmora-studio listening on http://" << url_host(host) << ":" << port << "/\n";
    }
    std::cout << "data folder: " << config.data_dir.string() << std::endl;

    std::thread signal_waiter([&server, stop_signals] {
      int received = 0;
      sigwait(&stop_signals, &received);
      if (received == SIGINT || received == SIGTERM) std::clog << "stopping\n";
      server.stop();
    });
    server.run();
    // If run returned for a reason other than a signal, the waiter is still blocked in sigwait.
    // Sending SIGTERM to that thread wakes it (it calls stop again), so join can finish.
    pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
    std::clog << "stopped\n";
  } catch (const std::exception& error) {
    std::cerr << "velmora-studio: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
