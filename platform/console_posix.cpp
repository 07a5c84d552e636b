#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/utf.h"

namespace Platform {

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
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // One key may be several bytes (UTF-8 or an escape sequence): read what
  // arrived together and echo it as it came.
  char buffer[16];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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
