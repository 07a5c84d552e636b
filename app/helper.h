#pragma once
// Shared services of the uploader: status lines and the one way a run ends
// the process on its own.

#include <string_view>

namespace Quorvik {

class Helper {
 public:
  // Writes one status line: the local time of day as HH:mm:ss with the
  // culture's time separator, " | ", then the message, then CR LF.
  static void Print(std::u16string_view message);

  // Waits for one key press and ends the process with exit code 0. Used by
  // every path that ends the run without returning to Main.
  [[noreturn]] static void WaitKeyAndExit();
};

}  // namespace Quorvik
