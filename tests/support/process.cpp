#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace TestSupport {
namespace {

using Clock = std::chrono::steady_clock;

// Holds writable, NUL-terminated copies of the strings and the null-terminated pointer array
// execve expects. It is built before the fork because allocating memory in the child is not
// async-signal-safe. Pointers are taken in a second pass, once storage has stopped growing.
struct Argv {
  std::vector<std::vector<char>> storage;
  std::vector<char*> pointers;
  explicit Argv(const std::vector<std::string>& items) {
    for (const auto& s : items) storage.emplace_back(s.c_str(), s.c_str() + s.size() + 1);
    for (auto& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const ProcessOptions& options, char* const* argv, char* const* envp) {
  if (options.User) {
    if (setgroups(0, nullptr) != 0 || setgid(options.User->second) != 0 || setuid(options.User->first) != 0) _exit(125);
  }
  if (!options.WorkingDirectory.empty() && chdir(options.WorkingDirectory.c_str()) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

// A child ended by a signal has no exit code and gives -1.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits for the child until the deadline; kills it after that. The child's
// peak resident memory goes to peakKiB and the signal that ended it to
// endSignal, where given.
int WaitUntil(pid_t pid, Clock::time_point deadline, bool& timedOut, long* peakKiB = nullptr,
              int* endSignal = nullptr) {
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid) {
      if (peakKiB) *peakKiB = usage.ru_maxrss;
      if (endSignal && WIFSIGNALED(status)) *endSignal = WTERMSIG(status);
      return ExitCodeOf(status);
    }
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.emplace_back(*e);
  return out;
}

ProcessResult RunProcess(const ProcessOptions& options) {
  Argv argv(options.Args), envp(options.Environment);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    ExecChild(options, argv.pointers.data(), envp.pointers.data());
  }
  close(devnull);
  close(out[1]);
  close(err[1]);
  ProcessResult result;
  const auto deadline = Clock::now() + options.Timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Stdout, &result.Stderr};
  int open_count = 2;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    const int r = poll(fds, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  result.ExitCode = WaitUntil(pid, deadline, result.TimedOut, &result.PeakMemoryKiB);
  return result;
}

// Returns right after the fork, so a failed start shows only through Running. options.Timeout is
// not used.
BackgroundProcess::BackgroundProcess(const ProcessOptions& options, const std::filesystem::path& outputFile) {
  Argv argv(options.Args), envp(options.Environment);
  const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string output = outputFile.empty() ? std::string("/dev/null") : outputFile.string();
  const int sink = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(devnull, 0);
    // Both streams share one open file and its offset, so neither overwrites the other's text.
    dup2(sink, 1);
    dup2(sink, 2);
    ExecChild(options, argv.pointers.data(), envp.pointers.data());
  }
  close(devnull);
  close(sink);
}

BackgroundProcess::~BackgroundProcess() {
  // The guard matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool BackgroundProcess::Running() {
  int status = 0;
  if (pid_ <= 0) return false;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // The child is reaped now and its number may be reused, so the destructor must not signal it.
    pid_ = -1;
    return false;
  }
  return true;
}

PtyProcess::PtyProcess(const ProcessOptions& options) {
  Argv argv(options.Args), envp(options.Environment);
  // forkpty makes the terminal the child's standard input, output and error and starts a new
  // session for it.
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) ExecChild(options, argv.pointers.data(), envp.pointers.data());
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// Does one read of up to 4096 bytes. False means no data in time, an error or a closed terminal;
// ReadUntil tells these apart itself.
bool PtyProcess::ReadSome(std::chrono::milliseconds timeout) {
  pollfd fd{master_, POLLIN, 0};
  const int r = poll(&fd, 1, static_cast<int>(timeout.count()));
  if (r <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO once the child has closed the terminal
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

// Searches everything read since the start, not just new output, so text already shown matches at
// once.
bool PtyProcess::ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (!ReadSome(left) && Clock::now() < deadline) {
      // Either the time ran out or the terminal closed.
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 0) != 0 && (fd.revents & (POLLHUP | POLLERR))) return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

// Unless the program turns echo off, the terminal sends typed bytes back, and they appear in
// Output() too.
void PtyProcess::Type(const std::string& bytes) {
  const ssize_t n = write(master_, bytes.data(), bytes.size());
  (void)n;
}

int PtyProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && ReadSome(std::chrono::milliseconds(50))) {
  }
  bool timedOut = false;
  const int code = WaitUntil(pid_, deadline, timedOut, nullptr, &endSignal_);
  if (timedOut) endSignal_ = 0;
  pid_ = -1;
  while (ReadSome(std::chrono::milliseconds(0))) {
  }
  return code;
}

bool PtyProcess::TerminalSettings(termios& settings) const {
  // On the master side the settings read are those of the child's side.
  return tcgetattr(master_, &settings) == 0;
}

}  // namespace TestSupport
