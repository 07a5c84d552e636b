#pragma once
// Processes for the tests: run a program to its end and collect what it
// wrote, keep one running in the background (a server), or run one under a
// pseudo-terminal so that its key waits really wait.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace TestSupport {

struct ProcessOptions {
  std::vector<std::string> Args;           // Args[0] is the program's path
  std::vector<std::string> Environment;    // "NAME=value"; the child gets only these
  std::filesystem::path WorkingDirectory;  // empty: the test's own
  std::chrono::milliseconds Timeout{std::chrono::seconds(60)};
  // When set (the test runs as root), the child gives up root for this user
  // and group before it starts, so that permission bits hold for it.
  std::optional<std::pair<uid_t, gid_t>> User;
};

struct ProcessResult {
  int ExitCode = -1;  // -1 when it did not exit normally
  bool TimedOut = false;
  std::string Stdout;
  std::string Stderr;
  // The child's peak resident memory in KiB, as the kernel counts it for the
  // child (wait4's ru_maxrss); 0 when it was killed. The count starts before
  // the child's program does: it includes what the child held as a copy of
  // this process between fork and exec, so compare it with a run of a
  // similar program from the same test, not with an absolute figure alone.
  long PeakMemoryKiB = 0;
};

// Runs the program with standard input from /dev/null (not a terminal) and
// waits for it; a child still running after the time-out is killed.
ProcessResult RunProcess(const ProcessOptions& options);

// A child that runs in the background, standard input from /dev/null and its
// output to the given file (or /dev/null). Killed by the destructor.
class BackgroundProcess {
 public:
  BackgroundProcess(const ProcessOptions& options, const std::filesystem::path& outputFile = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  pid_t Pid() const { return pid_; }
  bool Running();

 private:
  pid_t pid_ = -1;
};

// A child whose standard input, output and error are a pseudo-terminal.
class PtyProcess {
 public:
  explicit PtyProcess(const ProcessOptions& options);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Reads output until it contains the text; returns false when the time
  // runs out or the child closes the terminal first.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds timeout);
  // Sends bytes as if typed.
  void Type(const std::string& bytes);
  // Reads what is left and waits for the end; returns the exit code, -1 when
  // it did not end normally within the time-out (it is then killed).
  int Wait(std::chrono::milliseconds timeout);
  // Everything read so far.
  const std::string& Output() const { return output_; }
  // The terminal's settings as the child left them (also after its end).
  // Returns false when they cannot be read.
  bool TerminalSettings(termios& settings) const;
  // The signal that ended the child, 0 when it exited or has not ended.
  int EndSignal() const { return endSignal_; }
  pid_t Pid() const { return pid_; }

 private:
  bool ReadSome(std::chrono::milliseconds timeout);
  pid_t pid_ = -1;
  int master_ = -1;
  int endSignal_ = 0;
  std::string output_;
};

// The environment of this test process as "NAME=value" entries.
std::vector<std::string> CurrentEnvironment();

}  // namespace TestSupport
