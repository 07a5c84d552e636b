// The console on Windows. When standard output is a console the text goes
// through the console API as UTF-16, so every character shows whatever the
// console's code page; when it is redirected (a file or a pipe) the same
// text is written as UTF-8 bytes, which is lossless and what the POSIX build
// writes too, so a log captured from either build reads the same.
#include <windows.h>
#include <conio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/utf.h"

namespace Platform {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void WriteOut(std::u16string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;  // no standard output at all
  if (IsConsole(out)) {
    // Older consoles refuse very long writes: go in pieces that never split
    // a surrogate pair.
    constexpr size_t kPiece = 8192;
    size_t done = 0;
    while (done < text.size()) {
      size_t n = std::min(kPiece, text.size() - done);
      if (n < text.size() - done && n > 1 && (text[done + n - 1] & 0xFC00) == 0xD800) --n;
      DWORD written = 0;
      if (!WriteConsoleW(out, text.data() + done, static_cast<DWORD>(n), &written, nullptr) || written == 0) return;
      done += written;
    }
    return;
  }
  const std::string bytes = Utf16ToUtf8(text);
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0) {
      return;  // a closed pipe: the log is lost, the run goes on
    }
    done += written;
  }
}

}  // namespace

void WriteConsoleText(std::u16string_view text) {
  // Anything the C library still buffers goes first, so lines keep their order.
  std::fflush(stdout);
  WriteOut(text);
}

void ConsoleWaitKey() {
  ConsoleFlush();
  // Redirected input has no key to wait for: an unattended run never hangs.
  if (!IsConsole(GetStdHandle(STD_INPUT_HANDLE))) return;
  const wint_t key = _getwch();
  if (key == 0 || key == 0xE0) {
    // A key without a character (an arrow, a function key): its scan code
    // follows and is not echoed.
    _getwch();
    return;
  }
  const char16_t echo = static_cast<char16_t>(key);
  WriteOut(std::u16string_view(&echo, 1));
}

void EndProcess(int code) {
  ConsoleFlush();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace Platform
