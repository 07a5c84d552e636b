#include <clocale>
#include <exception>

#include "app/program.h"
#include "platform/console.h"
#include "platform/utf.h"

int main() {
  // Status lines use the user's regional settings for the time separator.
  std::setlocale(LC_ALL, "");
  try {
    return Quorvik::Program::Main();
  } catch (const std::exception& e) {
    // Nothing may escape: report, wait for the key as every other end does.
    Platform::ConsoleWriteLine(Platform::Utf8ToUtf16(e.what()));
  } catch (...) {
    Platform::ConsoleWriteLine(u"Unexpected failure.");
  }
  Platform::ConsoleWriteLine(u"Press any key exit!");
  Platform::ConsoleWaitKey();
  return 0;
}
