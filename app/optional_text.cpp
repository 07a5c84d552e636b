#include "app/optional_text.h"

#include <algorithm>

namespace Quorvik {

void OptionalText::AssignSlow(std::u16string_view text) {
  // A text that lies in this object's own buffer is never longer than the
  // text there now, so OverwriteSlow keeps that buffer and memmove copies it
  // safely.
  const std::span<char16_t> room = OverwriteSlow(text.size());
  if (!text.empty()) std::memmove(room.data(), text.data(), text.size() * sizeof(char16_t));
}

std::span<char16_t> OptionalText::OverwriteSlow(size_t size) {
  if (tag_ == kHeap) {
    if (const HeapText h = Heap(); size <= h.Capacity) {
      SetHeapSize(size);
      return {h.Data, size};
    }
  }
  // No room: a buffer of the exact size, as texts seldom grow once set.
  char16_t* data = new char16_t[size];
  Release();
  SetHeap({data, size, size});
  tag_ = kHeap;
  return {data, size};
}

}  // namespace Quorvik
