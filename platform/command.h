#pragma once
// The command interpreter: runs one command line and collects what it
// writes to standard output. On POSIX the interpreter is /bin/sh reading its
// commands from standard input (lines ended by LF, text in UTF-8); on Windows
// it is cmd.exe (lines ended by CR LF, text in the console code pages).

#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// The interpreter could not be started, or talking to it failed (a pipe
// could not be made, written or read, the child could not be waited for).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whatever runs the program's command lines. The program holds one at its
// composition root; tests give it one that answers from a table.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Runs one command line and returns what it wrote to standard output,
  // exactly. Raises CommandError when it cannot be run.
  virtual std::u16string Run(std::u16string_view commandLine) = 0;
};

// The system's command interpreter, or another program started the same way.
class SystemCommandRunner final : public CommandRunner {
 public:
  // The system's own interpreter: /bin/sh, or C:\Windows\System32\cmd.exe.
  SystemCommandRunner();
  // The program at this path in its place, given its full path (never
  // searched for).
  explicit SystemCommandRunner(std::u16string interpreterPath);

  // Starts the interpreter directly (never through a shell string), with
  // its standard input and output on pipes and its standard error
  // discarded, in the caller's working directory and environment. Writes
  // the command line, then "exit", each as one line, flushed; reads standard
  // output to its end; waits for the interpreter to end, without a
  // time-out. Returns the output exactly as read, decoded to UTF-16. Every
  // handle is released on every path. Raises CommandError.
  std::u16string Run(std::u16string_view commandLine) override;

 private:
  std::u16string interpreter_;
};

}  // namespace Platform
