/*
 * Runs an external program without a shell and collects or streams its output. resolve_program
 * finds the program on PATH, and spawn forks it into its own process group with stdout and stderr
 * on pipes. pump polls both pipes together so the child cannot block on a full one, and StderrSink
 * splits stderr into lines, sending key=value progress lines to the callback and keeping a bounded
 * tail of the rest. run_tool_unchecked ties this to the CancelToken and kills the whole group
 * before reaping the leader. run_tool adds a tool_failed error for any non-zero exit.
 */
#include "tool_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "pipeline_error.hpp"

namespace velmora::pipeline {
namespace {

// Once the kept text passes 256 KiB it is cut back to its last 128 KiB.
constexpr std::size_t kMaxStderr = 256 * 1024;

// A name containing '/' is used as given. Otherwise the first executable match along PATH wins,
// and an empty result means not found. The <= bound lets the element after the last ':' be tried.
std::string resolve_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(begin, end - begin)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    begin = end + 1;
  }
  return {};
}

// O_CLOEXEC keeps these descriptors out of other programs; the copies that dup2 makes on 0, 1 and
// 2 in the child do not carry the flag, so they survive the exec.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  // The parent must close its write ends after forking; otherwise reads never see end-of-file and
  // pump never returns.
  void close_write() {
    ::close(write);
    write = -1;
  }
};

class StderrSink {
 public:
  explicit StderrSink(const ToolCall& call) : call_(call) {}

  // Chunks can split a line, so the unfinished part waits in pending_ until its newline arrives.
  void feed(std::string_view chunk) {
    pending_.append(chunk);
    std::size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      line(std::string_view(pending_).substr(0, nl));
      pending_.erase(0, nl + 1);
    }
  }
  // Flushes a last line that has no trailing newline, then hands the kept text over.
  std::string finish() {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
    return std::move(text_);
  }

 private:
  void line(std::string_view text) {
    // Progress lines are only diverted when a callback is set; otherwise they stay in the error
    // text.
    if (call_.on_progress && is_progress_line(text)) {
      std::size_t eq = text.find('=');
      call_.on_progress(text.substr(0, eq), text.substr(eq + 1));
      return;
    }
    text_.append(text);
    text_.push_back('\n');
    // Only the tail matters for diagnosis and for the summaries printed at the end.
    if (text_.size() > kMaxStderr) text_.erase(0, text_.size() - kMaxStderr / 2);
  }
  // A progress line needs a non-empty key of lowercase letters, digits or '_' before '='.
  // "out_time_us=1000" matches, while "Error: x=1" does not because of the capital letter and the
  // space.
  static bool is_progress_line(std::string_view text) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    for (char c : text.substr(0, eq)) {
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
  }

  const ToolCall& call_;
  std::string pending_;
  std::string text_;
};

// The argument array is built before fork, because the child may only make async-signal-safe
// calls.
pid_t spawn(const std::string& program, const std::vector<std::string>& argv, int out_fd, int err_fd) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, the death signal will never come, so the child
    // exits on its own.
    if (::getppid() != parent) ::_exit(127);
    // stdin reads from /dev/null so the tool cannot wait for input.
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execv(program.c_str(), args.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  // The parent also sets the group, so the group exists whichever process runs first.
  return pid;
}

// Polls with no timeout until both pipes reach end-of-file or an error. Stdout goes to on_stdout
// when it is set, and is collected otherwise.
void pump(const ToolCall& call, int out_fd, int err_fd, ToolOutput& output, StderrSink& err_sink) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<char, 65536> buffer;
  int open = 2;
  while (open > 0) {
    int ready = ::poll(fds.data(), fds.size(), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    for (auto& p : fds) {
      // POLLHUP and POLLERR are included so that a closed pipe is read once more, returns 0 and is
      // retired.
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        p.fd = -1;
        --open;
        continue;
      }
      std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
      if (p.fd == err_fd) {
        err_sink.feed(chunk);
      } else if (call.on_stdout) {
        call.on_stdout(chunk);
      } else {
        output.out.append(chunk);
      }
    }
  }
}

}  // namespace

ToolOutput run_tool_unchecked(const ToolCall& call) {
  if (call.argv.empty()) throw std::invalid_argument("run_tool: empty argv");
  std::string program = resolve_program(call.argv.front());
  if (program.empty()) {
    throw PipelineError(PipelineErrc::tool_missing,
                        "Не знайдено програму " + call.argv.front() + " — встановіть ffmpeg на сервері");
  }
  // A token already cancelled stops the run before anything is forked.
  if (call.cancel) call.cancel->throw_if_cancelled();

  Pipe out, err;
  pid_t pid = spawn(program, call.argv, out.write, err.write);
  out.close_write();
  err.close_write();
  // When attach returns false, the whole group is killed at once.
  if (call.cancel && !call.cancel->attach(pid)) ::kill(-pid, SIGKILL);

  ToolOutput output;
  StderrSink err_sink(call);
  // If pumping fails, the group is killed and the leader reaped before the error is rethrown, so
  // no child is left running or unreaped.
  try {
    pump(call, out.read, err.read, output, err_sink);
  } catch (...) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (call.cancel) call.cancel->detach();
    throw;
  }
  siginfo_t exited{};
  // WNOWAIT waits for the leader to exit but leaves it unreaped.
  while (::waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // The unreaped leader keeps the group id ours; helpers the tool left in it may not outlive the step.
  ::kill(-pid, SIGKILL);
  if (call.cancel) call.cancel->detach();
  int status = 0;
  // This is the actual reap, retried on EINTR.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  output.err = err_sink.finish();
  // Cancellation takes priority over the exit status, so a run killed by cancel throws cancelled.
  if (call.cancel) call.cancel->throw_if_cancelled();
  // A death by signal is reported as 128 plus the signal number, so SIGKILL gives 137.
  output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // 127 with no output at all matches the child's _exit(127) after a failed exec.
  if (output.exit_code == 127 && output.out.empty() && output.err.empty()) {
    throw PipelineError(PipelineErrc::tool_missing, "Не вдалося запустити " + call.argv.front());
  }
  return output;
}

// Turns any non-zero exit into tool_failed, naming the program's file name and the exit code and
// carrying the kept stderr.
ToolOutput run_tool(const ToolCall& call) {
  ToolOutput output = run_tool_unchecked(call);
  if (output.exit_code != 0) {
    throw PipelineError(PipelineErrc::tool_failed,
                        "Помилка " + std::filesystem::path(call.argv.front()).filename().string() +
                            " (код " + std::to_string(output.exit_code) + ")",
                        output.err);
  }
  return output;
}

}  // namespace velmora::pipeline
