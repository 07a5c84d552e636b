// Stand-in for "explorer URL" under Wine, which would open the page in the
// user's browser: it opens nothing and only says what it was given.
//
//   QUORVIK_STANDIN_LOG  when set, a file that gets one line per call
#include "standin_output.h"

int wmain() {
  Standin::LogCall(L"explorer");
  return 0;
}
