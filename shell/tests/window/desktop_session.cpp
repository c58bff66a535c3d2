/*
 * Test helpers that run a private X server and a program under test as child processes, then
 * inspect them from outside. VirtualDisplay starts Xvfb, reads the chosen display number from a
 * pipe, then runs xdotool, import and xprop with DISPLAY set to that number; its destructor
 * terminates and reaps the server. DesktopProgram spawns one executable with exactly the given
 * environment and keeps its exit status once reaped. The free functions retry a query through
 * wait_until until it succeeds or time runs out.
 */
#include "window/desktop_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

#include "engine/child_process.hpp"

extern char** environ;

namespace velmora::window_test {

// done is checked before the deadline, so a condition that already holds succeeds even with a zero
// timeout; between checks the loop sleeps 50 ms.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

namespace {

pid_t spawn(const std::vector<std::string>& argv, char** environment, posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args[0], actions, nullptr, args.data(), environment) != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return pid;
}

// Skips a pid that was never set; waitpid reaps the terminated child so it does not linger.
void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // The child must not inherit the read end, and the server's stderr is discarded to keep test
  // output quiet.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclose(&actions, fds[0]);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  server_ = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24",
                   "-nolisten", "tcp"},
                  environ, &actions);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  ::close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(server_); }

std::string VirtualDisplay::xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return engine::run_captured(argv).standard_output;
}

void VirtualDisplay::screenshot(const std::filesystem::path& file) const {
  engine::run_captured({"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/import", "-window", "root", file.string()});
}

std::size_t VirtualDisplay::count_pixels(unsigned rgb, int tolerance) const {
  const std::string raw =
      engine::run_captured({"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/import", "-window", "root", "-depth", "8",
                            "rgb:-"})
          .standard_output;
  const int target[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                         static_cast<int>(rgb & 0xFF)};
  std::size_t count = 0;
  // Raw output holds 3 bytes per pixel, and a partial trailing pixel is skipped. With tolerance
  // 12, a red byte of 189 against a target of 0xC9 (201) differs by 12 and still matches.
  for (std::size_t i = 0; i + 2 < raw.size(); i += 3) {
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(static_cast<unsigned char>(raw[i + c]) - target[c]) <= tolerance;
    count += near ? 1 : 0;
  }
  return count;
}

Size VirtualDisplay::minimum_size(const std::string& window) const {
  const std::string hints =
      engine::run_captured({"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/xprop", "-id", window, "WM_NORMAL_HINTS"})
          .standard_output;
  std::smatch match;
  if (!std::regex_search(hints, match, std::regex(R"(minimum size: (\d+) by (\d+))"))) return {};
  return {std::stoi(match[1]), std::stoi(match[2])};
}

DesktopProgram::DesktopProgram(const std::string& executable, const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  // envp points into entries, which stays alive until spawn returns; no variables are inherited
  // from this process.
  for (const auto& [key, value] : environment) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_ = spawn({executable}, envp.data(), nullptr);
}

DesktopProgram::~DesktopProgram() {
  // A program already reaped by wait_for_exit is not signalled again.
  if (!status_) stop(pid_);
}

std::optional<int> DesktopProgram::wait_for_exit(std::chrono::milliseconds timeout) {
  wait_until(
      [&] {
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
          // A normal exit gives its code; death by a signal gives 128 plus the signal number, as
          // shells report it, so SIGTERM (15) gives 143.
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_.has_value();
      },
      timeout);
  return status_;
}

std::string find_window(const VirtualDisplay& display, const std::string& title, std::chrono::milliseconds timeout) {
  std::string window;
  wait_until(
      [&] {
        const std::string found = display.xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
        // Keeps only the first window id when several windows match.
        window = found.substr(0, found.find('\n'));
        return !window.empty();
      },
      timeout);
  return window;
}

Size window_size(const VirtualDisplay& display, const std::string& window) {
  const std::string shown = display.xdotool({"getwindowgeometry", window});
  std::smatch match;
  if (!std::regex_search(shown, match, std::regex(R"(Geometry: (\d+)x(\d+))"))) return {};
  return {std::stoi(match[1]), std::stoi(match[2])};
}

bool wait_for_gold(const VirtualDisplay& display, std::chrono::milliseconds timeout) {
  return wait_until([&] { return display.count_pixels(0xC9A96A, 12) > 2000; }, timeout);
}

}  // namespace velmora::window_test
