#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/utf.h"

namespace Platform {
namespace {

// The signals that end a process from the terminal or from outside. While a
// key wait has the terminal without echo and line mode, each of them first
// gives the user's terminal its settings back.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The settings to give back; read by the handler, written before it is
// installed.
termios savedTerminal{};

// Only async-signal-safe calls: the settings back, then the signal again
// with its default action, so the process ends as it would have (killed by
// that signal) once the handler returns and the signal is unblocked.
extern "C" void RestoreTerminalAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// Installs the handler for the ending signals and puts the earlier actions
// back when the wait is over. A signal that the process was started to
// ignore (nohup) stays ignored.
class TerminalGuard {
 public:
  TerminalGuard() {
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndEnd;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      installed_[i] = false;
      if (sigaction(kEndingSignals[i], nullptr, &previous_[i]) != 0) continue;
      if ((previous_[i].sa_flags & SA_SIGINFO) == 0 && previous_[i].sa_handler == SIG_IGN) continue;
      installed_[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
  }
  ~TerminalGuard() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

 private:
  struct sigaction previous_[std::size(kEndingSignals)]{};
  bool installed_[std::size(kEndingSignals)]{};
};

}  // namespace

void WriteConsoleText(std::u16string_view text) {
  const std::string bytes = Utf16ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWaitKey() {
  ConsoleFlush();
  if (!isatty(STDIN_FILENO)) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  savedTerminal = saved;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ssize_t n = 0;
  char buffer[16];
  {
    // Installed before the terminal changes and removed after it is back.
    TerminalGuard guard;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // One key may be several bytes (UTF-8 or an escape sequence): read what
    // arrived together and echo it as it came.
    n = read(STDIN_FILENO, buffer, sizeof buffer);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  if (n > 0 && buffer[0] != '\x1b') {
    std::fwrite(buffer, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
  }
}

void EndProcess(int code) {
  ConsoleFlush();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace Platform
