#pragma once
// The console: the program's only log, and the one key press that ends a run.

#include <string_view>

namespace Platform {

// Writes the text and one line end (CR LF) to standard output, flushed.
void ConsoleWriteLine(std::u16string_view text);

// Waits for one key press and echoes its character. When standard input is
// not a terminal (redirected from a file or a pipe) it returns at once and
// echoes nothing, so unattended runs never hang.
void ConsoleWaitKey();

// Ends the process at once with the exit code; nothing after it runs.
[[noreturn]] void EndProcess(int code);

}  // namespace Platform
