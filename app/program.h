#pragma once

namespace Quorvik {

class Program {
 public:
  // The whole run, from the single-instance guard to the final key press.
  // Returns the exit code, always 0.
  static int Main();
};

}  // namespace Quorvik
