/*
 * Builds the HTTP front end. bind creates one listener per host and make_listener gives each the
 * same thread pool factory, socket options, guards and routes. run then serves every bound
 * listener on its own thread until stop. Before routing, a request can be refused by the loopback
 * Host check, and OPTIONS requests are answered as CORS preflights; after routing, allowed origins
 * get the CORS response headers. Empty error responses and uncaught exceptions go out through
 * send_error with a default message. bind must come before run, because run serves only listeners
 * that are already bound.
 */
#include "http/api_server.h"

#include <sys/socket.h>

#include <iostream>
#include <thread>

#include "http/elastic_thread_pool.h"
#include "http/route_support.h"
#include "http/routes.h"

namespace velmora::http {

namespace {

// Each waiting keep-alive connection holds a request thread; this bounds how many wait at once.
constexpr std::size_t kMaxRequestThreads = 1024;

// Gives the fallback message for each status, used when a handler left no body. Unlisted statuses
// get a generic message, and 500 or above gets the server-error message.
std::string default_detail(int status) {
  switch (status) {
    case 400: return "Некоректний запит";
    case 401: return "Потрібен вхід";
    case 403: return "Доступ заборонено";
    case 404: return "Не знайдено";
    case 405: return "Метод не підтримується";
    case 413: return "Запит завеликий";
    case 416: return "Запитаний діапазон байтів поза межами файлу";
    default: return status >= 500 ? "Внутрішня помилка сервера" : "Запит не виконано";
  }
}

}  // namespace

ApiServer::ApiServer(ApiContext& ctx, ServerOptions options)
    : ctx_(ctx), options_(std::move(options)), origins_(options_.allowed_origins) {}

ApiServer::~ApiServer() { stop(); }

namespace {

// The library listens with a backlog of 5; hundreds of clients connecting at once need more.
class Listener final : public httplib::Server {
 public:
  // Calls listen again on the socket that is already listening, which raises its backlog to
  // SOMAXCONN. The socket only exists after a successful bind.
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

std::unique_ptr<httplib::Server> ApiServer::make_listener() {
  auto server = std::make_unique<Listener>();
  // Each listener builds its own pool with a floor of four threads and a ceiling of
  // kMaxRequestThreads, and threads above the floor leave after 30 idle seconds.
  server->new_task_queue = [] {
    return new ElasticThreadPool(4, kMaxRequestThreads, std::chrono::seconds(30));
  };
  server->set_keep_alive_max_count(1000);
  // The library's default also sets SO_REUSEPORT, which would let a second engine share the port.
  server->set_socket_options([](socket_t sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  // Headers and body go out in separate writes; Nagle would hold the body for a delayed ACK.
  server->set_tcp_nodelay(true);

  // The Host check runs before the OPTIONS branch, so preflights with a foreign Host are refused
  // too. Other methods fall through to their routes, and the post-routing handler adds their CORS
  // headers.
  server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Ranges are served by the media route itself; the library's own handling is bypassed.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (loopback_only_ && !is_loopback_host_header(req.get_header_value("Host"))) {
      send_error(res, 403, "Запит до локального рушія з чужою адресою відхилено");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string origin = req.get_header_value("Origin");
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    if (!origins_.allows(origin)) {
      send_error(res, 403, "Запити з цього джерела не дозволено");
      return httplib::Server::HandlerResponse::Handled;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
    return httplib::Server::HandlerResponse::Handled;
  });
  server->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    if (!origins_.allows(origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
  });
  server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Fills in only responses that have neither a body nor a content provider, so an error body or
    // stream set by a handler is kept.
    if (res.body.empty() && !res.content_provider_) send_error(res, res.status, default_detail(res.status));
  });
  server->set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::cerr << "error: " << req.method << " " << req.path << ": " << e.what() << "\n";
        } catch (...) {
          std::cerr << "error: " << req.method << " " << req.path << ": unknown exception\n";
        }
        send_error(res, 500, default_detail(500));
      });
  // The path never carries the query, so tokens in media addresses stay out of the log.
  server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::clog << req.method << " " << req.path << " " << res.status << std::endl;
  });

  add_account_routes(*server, ctx_);
  add_workspace_routes(*server, ctx_);
  add_agent_routes(*server, ctx_);
  add_job_routes(*server, ctx_);
  add_media_routes(*server, ctx_);
  add_admin_routes(*server, ctx_);
  add_ui_routes(*server, options_.ui_dir);
  return server;
}

int ApiServer::bind(const std::vector<std::string>& hosts, int port) {
  // With "auto" the check is on only when every host is a loopback address, and an empty list also
  // turns it on because all_of holds on an empty range. Any value other than "on" or "auto" turns
  // it off.
  loopback_only_ = options_.host_check == "on" ||
                   (options_.host_check == "auto" &&
                    std::all_of(hosts.begin(), hosts.end(), is_loopback_address));
  for (const auto& host : hosts) {
    auto server = make_listener();
    // With port 0, the first host gets a free port and reassigns port, so every later host binds
    // that same number.
    if (port == 0) {
      port = server->bind_to_any_port(host);
      if (port <= 0) throw std::runtime_error("cannot listen on " + host + ": no free port");
    } else if (!server->bind_to_port(host, port)) {
      throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port) +
                               ": the address is in use (is another engine running?) or not "
                               "available on this machine; choose another with --port");
    }
    static_cast<Listener&>(*server).widen_backlog();
    listeners_.push_back(std::move(server));
  }
  return port;
}

void ApiServer::run() {
  std::vector<std::thread> threads;
  for (auto& listener : listeners_) {
    // Each listener blocks in listen_after_bind on its own thread, so run returns only after all
    // of them have stopped.
    threads.emplace_back([server = listener.get()] { server->listen_after_bind(); });
  }
  for (auto& thread : threads) thread.join();
}

void ApiServer::stop() {
  for (auto& listener : listeners_) listener->stop();
}

}  // namespace velmora::http
