#pragma once
// The console: the program's only log, and the one key press that ends a run.

#include <string_view>

namespace Platform {

// Writes the text and one line end (CR LF) to standard output, flushed,
// after every queued line.
void ConsoleWriteLine(std::u16string_view text);

// Puts the text and one line end (CR LF) in the queue of lines for standard
// output. Until ConsoleBatchLines is called the queue is written at once;
// afterwards it is written when it holds a few kilobytes, and by
// ConsoleFlush, ConsoleWriteLine, ConsoleWaitKey, EndProcess and the end of
// the process. Whoever is about to wait on something (a request, a command,
// a lock) calls ConsoleFlush first, so that every line shows before the wait.
void ConsoleQueueLine(std::u16string_view text);

// Lets queued lines wait from now on, for the rest of the process.
void ConsoleBatchLines();

// Writes the queued lines, in order, flushed.
void ConsoleFlush();

// Waits for one key press and echoes its character, after writing every
// queued line. When standard input is not a terminal (redirected from a file
// or a pipe) it returns at once and echoes nothing, so unattended runs never
// hang.
void ConsoleWaitKey();

// Ends the process at once with the exit code, after writing every queued
// line; nothing after it runs.
[[noreturn]] void EndProcess(int code);

}  // namespace Platform
