#pragma once
// What each operating system does its own way for the console's lines:
// putting text on standard output. platform/console.cpp keeps the queue of
// status lines the same everywhere and hands its text over here.

#include <string_view>

namespace Platform {

// Writes the text to standard output as it is (line ends included), after
// anything the C library still buffers, and flushed. A closed output loses
// the text; nothing is raised.
void WriteConsoleText(std::u16string_view text);

}  // namespace Platform
