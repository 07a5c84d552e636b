// The parts of the files facility that are the same on every system.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/files.h"

namespace Platform {

std::string ReadAllBytes(std::u16string_view path) {
  ReadOnlyFile file(path);
  // The size the file has now is only a hint (it may still grow or shrink):
  // it lets the bytes be read straight into a buffer of the right size, with
  // no growing copies; one byte more lets the end be seen without a regrowth.
  // Asked of the open file, not of the path, which may name another by now.
  const uint64_t hint = file.Size();
  const size_t capacity =
      hint >= std::numeric_limits<size_t>::max() / 2 ? size_t{65536} : static_cast<size_t>(hint) + 1;
  std::string bytes(capacity, '\0');
  size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const size_t n = file.Read(bytes.data() + size, bytes.size() - size);
    if (n == 0) break;
    size += n;
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace Platform
