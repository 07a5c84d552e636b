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

// Starts the interpreter directly (never through a shell string), with its
// standard input and output on pipes and its standard error discarded, in the
// caller's working directory and environment. Writes the command line, then
// "exit", each as one line, flushed; reads standard output to its end; waits
// for the interpreter to end, without a time-out. Returns the output exactly
// as read, decoded to UTF-16. Every handle is released on every path.
// Raises CommandError.
std::u16string RunCommandLine(std::u16string_view commandLine);

// Replaces the interpreter's path for the rest of the process; an empty path
// restores the system's own. For tests, which need an interpreter that
// cannot be started.
void SetCommandInterpreterForTesting(std::u16string_view path);

}  // namespace Platform
