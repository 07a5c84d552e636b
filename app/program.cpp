#include "app/program.h"

#include "platform/console.h"

namespace Quorvik {

int Program::Main() {
  Platform::ConsoleWriteLine(u"The upload run is not built yet.");
  return 0;
}

}  // namespace Quorvik
