#pragma once
// Hints to the system about how the program will use its memory.

#include <cstddef>

namespace Platform {

// Asks the system to back the whole 2 MiB pages inside [data, data + size)
// with huge pages, where it offers them on request: a block of tens of
// megabytes that is about to be filled then takes one page fault per 2 MiB
// instead of one per 4 KiB. Only a hint: nothing happens where the system
// has no such pages or refuses, and the memory's content and size stay as
// they are. Raises nothing.
void AdviseHugePages(void* data, size_t size);

}  // namespace Platform
