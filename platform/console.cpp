// The queue of console lines. Each write to the console costs a system call
// (under Windows a trip through the console host), which dominates a run
// that shows a status line for every match; a run therefore lets its lines
// wait and hands them over together, at the latest before it could wait on
// anything.

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/console_text.h"

namespace Platform {
namespace {

// Enough for a few hundred status lines, little enough to appear at once.
constexpr size_t kMostQueuedUnits = 8192;

struct LineQueue {
  std::u16string Text;
  bool Batching = false;
};

LineQueue& Queue() {
  static LineQueue queue;
  return queue;
}

}  // namespace

void ConsoleBatchLines() {
  LineQueue& queue = Queue();
  if (queue.Batching) return;
  queue.Batching = true;
  queue.Text.reserve(kMostQueuedUnits + 256);
  // A return from main or a call of exit() still shows every line.
  std::atexit([] { ConsoleFlush(); });
}

void ConsoleQueueLine(std::u16string_view text) {
  LineQueue& queue = Queue();
  queue.Text += text;
  queue.Text += u"\r\n";
  if (!queue.Batching || queue.Text.size() >= kMostQueuedUnits) ConsoleFlush();
}

void ConsoleFlush() {
  LineQueue& queue = Queue();
  if (queue.Text.empty()) return;
  WriteConsoleText(queue.Text);
  queue.Text.clear();
}

void ConsoleWriteLine(std::u16string_view text) {
  ConsoleQueueLine(text);
  ConsoleFlush();
}

}  // namespace Platform
