#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/command.h"
#include "platform/utf.h"

extern char** environ;

namespace Platform {
namespace {

constexpr char16_t kSystemInterpreter[] = u"/bin/sh";

[[noreturn]] void Fail(const std::string& what, int error) { throw CommandError(what + ": " + std::strerror(error)); }

// A file descriptor closed by its destructor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// Both ends close on exec, so no other child ever inherits them and the
// interpreter sees only the copies made for its standard streams.
void MakePipe(Pipe& pipe) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("Cannot create a pipe for the command interpreter", errno);
  pipe.read = Fd(fds[0]);
  pipe.write = Fd(fds[1]);
}

class FileActions {
 public:
  FileActions() {
    const int e = posix_spawn_file_actions_init(&actions_);
    if (e != 0) Fail("Cannot prepare the command interpreter", e);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The running interpreter with the parent's ends of its pipes. Whatever
// happens, the destructor closes those ends first (so the child sees the end
// of its input and cannot block on its output) and then reaps the child.
class Child {
 public:
  Child(pid_t pid, Fd input, Fd output) : pid_(pid), input_(std::move(input)), output_(std::move(output)) {}
  ~Child() {
    input_.Close();
    output_.Close();
    if (pid_ > 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int Input() const { return input_.Get(); }
  int Output() const { return output_.Get(); }
  void CloseInput() { input_.Close(); }
  void CloseOutput() { output_.Close(); }

  void Wait() {
    const pid_t pid = pid_;
    pid_ = -1;
    int status = 0;
    for (;;) {
      if (waitpid(pid, &status, 0) >= 0) return;
      if (errno != EINTR) Fail("Cannot wait for the command interpreter", errno);
    }
  }

 private:
  pid_t pid_;
  Fd input_;
  Fd output_;
};

// Keeps SIGPIPE from ending the program while it writes to a child that has
// gone: the write then fails with EPIPE instead. A signal raised by that
// write is taken back before the thread's mask is restored.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &previous_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeGuard() {
    if (raised_ && !wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipeSet_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  void Raised() { raised_ = true; }

 private:
  sigset_t pipeSet_;
  sigset_t previous_;
  bool wasPending_ = false;
  bool raised_ = false;
};

void WriteAll(int fd, const std::string& bytes) {
  SigpipeGuard guard;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      const int e = errno;
      if (e == EINTR) continue;
      if (e == EPIPE) guard.Raised();
      Fail("Cannot write to the command interpreter", e);
    }
    done += static_cast<size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read from the command interpreter", errno);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

SystemCommandRunner::SystemCommandRunner() : interpreter_(kSystemInterpreter) {}

SystemCommandRunner::SystemCommandRunner(std::u16string interpreterPath) : interpreter_(std::move(interpreterPath)) {}

std::u16string SystemCommandRunner::Run(std::u16string_view commandLine) {
  const std::string interpreter = Utf16ToUtf8(interpreter_);

  Pipe input;
  Pipe output;
  MakePipe(input);
  MakePipe(output);

  FileActions actions;
  int e = posix_spawn_file_actions_adddup2(actions.Get(), input.read.Get(), STDIN_FILENO);
  if (e == 0) e = posix_spawn_file_actions_adddup2(actions.Get(), output.write.Get(), STDOUT_FILENO);
  // Nothing reads standard error, so it goes nowhere: a command that writes a
  // lot there can never fill a pipe and stall.
  if (e == 0) e = posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (e != 0) Fail("Cannot prepare the command interpreter", e);

  // The interpreter gets no arguments: it reads its commands from standard
  // input, so nothing of the command line is ever parsed as an argument.
  char* argv[] = {const_cast<char*>(interpreter.c_str()), nullptr};
  pid_t pid = -1;
  e = posix_spawn(&pid, interpreter.c_str(), actions.Get(), nullptr, argv, environ);
  if (e != 0) Fail("Cannot start the command interpreter " + interpreter, e);

  // The child holds its own copies now; keeping ours open would keep its
  // output from ever reaching its end.
  input.read.Close();
  output.write.Close();
  Child child(pid, std::move(input.write), std::move(output.read));

  // Both lines in one write: below the pipe's atomic size the interpreter
  // has both before it can end.
  WriteAll(child.Input(), Utf16ToUtf8(commandLine) + "\nexit\n");
  // The end of input also ends an interpreter whose command swallowed "exit".
  child.CloseInput();

  const std::string bytes = ReadAll(child.Output());
  child.CloseOutput();
  child.Wait();
  return Utf8ToUtf16(bytes);
}

}  // namespace Platform
