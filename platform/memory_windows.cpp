// Windows gives large pages only to processes holding the lock-pages
// privilege, and only for memory allocated as such from the start: the hint
// has nothing to ask for here.
#include "platform/memory.h"

namespace Platform {

void AdviseHugePages(void* data, size_t size) {
  (void)data;
  (void)size;
}

}  // namespace Platform
