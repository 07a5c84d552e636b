#pragma once

#include "app/statistics.h"

namespace Quorvik {

class Program {
 public:
  // The whole run, from the single-instance guard to the final key press.
  // Returns the exit code, always 0.
  static int Main();

  // The name under which the ranking server knows a game mode: the Chinese
  // name of one of the 25 English names the game client writes (exact,
  // case-sensitive match), otherwise the name itself; absent stays absent.
  // Returns a reference to a constant of the table or to name itself, so the
  // result lives as long as name does. Allocates nothing; raises nothing.
  static const OptionalText& ProcessGameMode(const OptionalText& name);
};

}  // namespace Quorvik
