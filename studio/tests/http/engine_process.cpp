/*
 * Starts the engine binary as a child process for the HTTP tests and provides the client they use.
 * The constructor spawns it on port 0 with no workers, sends stderr to a log file beside the data
 * directory, and reads stdout until the listening line reveals the port; stop and the destructor
 * then terminate and reap it. run_to_exit runs the binary once for commands that end on their own
 * and collects their output. ApiClient wraps httplib with a bearer token, to_reply parses bodies
 * into JSON, and signed_up and upload_fields build the registered client and the default upload
 * form.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velmora::testing {

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(30);

// The pointers point into args, so args must outlive the result; spawn keeps its copy alive until
// posix_spawn returns.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

pid_t spawn(std::vector<std::string> args, int stdout_fd, int stderr_fd) {
  // The binary path becomes argv[0].
  args.insert(args.begin(), VELMORA_ENGINE_PATH);
  auto argv = argv_of(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr become copies of the given descriptors; run_to_exit passes the
  // same descriptor for both.
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, VELMORA_ENGINE_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value rather than errno, so only rc is checked.
  if (rc != 0) throw std::runtime_error("cannot start " + std::string(VELMORA_ENGINE_PATH));
  return pid;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

EngineProcess::EngineProcess(const std::filesystem::path& data_dir,
                             std::vector<std::string> extra_args)
    : log_path_(data_dir.parent_path() / (data_dir.filename().string() + ".log")) {
  int out[2];
  // Both pipe ends are close-on-exec, so the child keeps only the duplicated stdout. Once the
  // parent closes its write end, read returns 0 when the child's stdout closes.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int log_fd = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // Port 0 lets the engine pick a free port. Zero workers keeps jobs queued unless a test moves
  // them itself.
  std::vector<std::string> args = {"--host", "127.0.0.1", "--port", "0", "--data-dir",
                                   data_dir.string(), "--workers", "0"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  pid_ = spawn(args, out[1], log_fd);
  ::close(out[1]);
  ::close(log_fd);

  std::string seen;
  const std::string marker = "listening on http://127.0.0.1:";
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{out[0], POLLIN, 0};
    if (::poll(&fd, 1, 200) <= 0) continue;
    char buffer[512];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    // End of file or a read error means the child closed stdout before announcing a port.
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
    const auto at = seen.find(marker);
    if (at != std::string::npos && seen.find('/', at + marker.size()) != std::string::npos) {
      port_ = std::stoi(seen.substr(at + marker.size()));
    }
  }
  ::close(out[0]);
  // The child is stopped before throwing, and the message carries both the captured stdout and the
  // log.
  if (port_ == 0) {
    stop();
    throw std::runtime_error("engine did not start: " + seen + log());
  }
}

EngineProcess::~EngineProcess() { stop(); }

// Sends SIGTERM and waits for the child. It returns the exit code, 128 plus the signal number if a
// signal ended the child, or -1 if the child was already stopped. Resetting pid_ makes later calls
// return -1.
int EngineProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string EngineProcess::log() const { return read_file(log_path_); }

// Both output streams go to a fresh temporary file. The child is polled every 20 ms and killed
// after 30 s. The exit code is -1 unless the child exited normally, and the file is read, then
// removed.
EngineProcess::Exit EngineProcess::run_to_exit(const std::vector<std::string>& args) {
  char pattern[] = "/tmp/velmora-exit-XXXXXX";
  const int fd = ::mkstemp(pattern);
  const pid_t pid = spawn(args, fd, fd);
  ::close(fd);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    ::poll(nullptr, 0, 20);
  }
  Exit exit{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(pattern)};
  ::unlink(pattern);
  return exit;
}

Reply to_reply(const httplib::Result& result) {
  if (!result) throw std::runtime_error("request failed: " + httplib::to_string(result.error()));
  // Parsing with exceptions disabled turns a non-JSON body into a discarded value instead of
  // throwing. A transport failure throws above.
  Reply reply{result->status, nlohmann::json::parse(result->body, nullptr, false), result->headers};
  return reply;
}

ApiClient::ApiClient(int port, std::string token_)
    : token(std::move(token_)), http("127.0.0.1", port) {
  // Long timeouts allow slow requests to finish within a test.
  http.set_read_timeout(120, 0);
  http.set_write_timeout(120, 0);
}

httplib::Headers ApiClient::auth() const {
  // With no token the request carries no Authorization header, which is how the unauthenticated
  // cases are made.
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}

Reply ApiClient::get(const std::string& path, httplib::Headers headers) {
  // The caller's headers are kept and the auth header is added to them.
  for (auto& header : auth()) headers.insert(header);
  return to_reply(http.Get(path.c_str(), headers));
}

Reply ApiClient::send(const std::string& method, const std::string& path,
                      const nlohmann::json& body) {
  // A null body is sent as empty text. Only POST, PUT and DELETE are supported; any other method
  // throws.
  const std::string text = body.is_null() ? std::string() : body.dump();
  const auto headers = auth();
  if (method == "POST") return to_reply(http.Post(path.c_str(), headers, text, "application/json"));
  if (method == "PUT") return to_reply(http.Put(path.c_str(), headers, text, "application/json"));
  if (method == "DELETE") {
    return to_reply(http.Delete(path.c_str(), headers, text, "application/json"));
  }
  throw std::invalid_argument("method " + method);
}

Reply ApiClient::upload(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::map<std::string, std::string>& fields) {
  httplib::MultipartFormDataItems items;
  for (const auto& [name, content] : files) {
    // Every file goes out as a part named "files" with type video/mp4, whatever its name.
    items.push_back({"files", content, name, "video/mp4"});
  }
  for (const auto& [name, value] : fields) {
    if (name == "style_image") {
      // style_image is sent as a PNG file part named style.png; every other field is sent as a
      // plain form value.
      items.push_back({"style_image", value, "style.png", "image/png"});
    } else {
      items.push_back({name, value, "", ""});
    }
  }
  return to_reply(http.Post("/api/jobs", auth(), items));
}

ApiClient signed_up(int port, const std::string& email, const std::string& password) {
  ApiClient client(port);
  auto reply = client.send("POST", "/api/auth/register",
                           {{"email", email}, {"password", password}, {"name", "Тест"}});
  // A failed registration throws with the reply body. On success the returned token authenticates
  // all later calls.
  if (reply.status != 200) throw std::runtime_error("register failed: " + reply.body.dump());
  client.token = reply.body["token"].get<std::string>();
  return client;
}

std::map<std::string, std::string> upload_fields(std::map<std::string, std::string> overrides) {
  std::map<std::string, std::string> fields = {{"template_id", "youtube_longform"},
                                               {"prompt", ""},
                                               {"output_target", "youtube"},
                                               {"project_id", ""},
                                               {"thumb_style", ""}};
  // Overrides replace defaults or add keys. For example, {"evil": "1"} yields six fields.
  for (auto& [key, value] : overrides) fields[key] = value;
  return fields;
}

}  // namespace velmora::testing
