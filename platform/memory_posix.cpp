// Huge pages on request: madvise(MADV_HUGEPAGE), Linux's transparent huge
// pages in their "madvise" mode.
#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace Platform {

void AdviseHugePages(void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  if (size < kHugePage || begin > UINTPTR_MAX - size) return;
  // Only the huge pages that lie wholly inside the block: the memory around
  // it belongs to others.
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (first >= last) return;
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace Platform
