/*
 * Runs a program with standard input from /dev/null and its standard output and standard error
 * captured through two pipes. Both pipes are read with poll until each closes, and only then is
 * the child reaped. FileDescriptor and SpawnActions release their resources on every return path.
 * The pipes are created close-on-exec, so the child keeps only the copies placed on descriptors 1
 * and 2.
 */
#include "engine/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

// The process environment, passed unchanged to the child.
extern char** environ;

namespace velmora::engine {
namespace {

// Owns one descriptor, with -1 meaning none; moves leave the source at -1, so each descriptor is
// closed exactly once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // The descriptor already held is closed before the other one is taken over.
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~FileDescriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code make_pipe(Pipe& pipe) {
  int fds[2];
  // Close-on-exec keeps the original pipe ends out of the child; dup2 clears that flag on the
  // copies it makes.
  if (::pipe2(fds, O_CLOEXEC) != 0) return last_error();
  pipe.read_end = FileDescriptor(fds[0]);
  pipe.write_end = FileDescriptor(fds[1]);
  return {};
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

std::error_code drain(Pipe& out, Pipe& err, std::string& out_bytes, std::string& err_bytes) {
  // poll ignores an entry whose descriptor is negative, which is how a finished stream drops out
  // of the loop below.
  std::array<pollfd, 2> fds{pollfd{out.read_end.get(), POLLIN, 0}, pollfd{err.read_end.get(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out_bytes, &err_bytes};
  std::array<char, 16 * 1024> buffer{};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      // An interrupted poll is retried; any other poll error ends the reading.
      if (errno == EINTR) continue;
      return last_error();
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
      }
    }
  }
  return {};
}

}  // namespace

ChildOutcome run_captured(const std::vector<std::string>& argv) {
  ChildOutcome outcome;
  Pipe out, err;
  // An error code converts to true when set, so the second pipe is made only if the first
  // succeeded.
  if ((outcome.start_error = make_pipe(out)) || (outcome.start_error = make_pipe(err))) return outcome;

  SpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), out.write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), err.write_end.get(), STDERR_FILENO);

  std::vector<char*> args;
  // posix_spawn takes non-const char*; the pointers stay valid because argv outlives the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must be a path; it returns the error number
  // instead of setting errno.
  if (const int rc = ::posix_spawn(&pid, args[0], actions.get(), nullptr, args.data(), environ); rc != 0) {
    outcome.start_error = {rc, std::system_category()};
    return outcome;
  }
  // The parent must close its own write ends, or the reads would never see end of file after the
  // child exits.
  out.write_end.reset();
  err.write_end.reset();
  const std::error_code read_error = drain(out, err, outcome.standard_output, outcome.standard_error);

  int status = 0;
  // The child is reaped even when reading failed, and an interrupted wait is retried.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      outcome.start_error = last_error();
      return outcome;
    }
  }
  // A read error is reported only after the child has been reaped.
  if (read_error) {
    outcome.start_error = read_error;
    return outcome;
  }
  // A child ended by a signal does not satisfy WIFEXITED, so it counts as not exiting with zero.
  outcome.exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace velmora::engine
