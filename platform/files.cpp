// The parts of the files facility that are the same on every system.
#include <string>

#include "platform/files.h"

namespace Platform {

std::string ReadAllBytes(std::u16string_view path) {
  ReadOnlyFile file(path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const size_t n = file.Read(buffer, sizeof buffer);
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace Platform
