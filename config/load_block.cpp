#include "config/load_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/hot_path.h"

namespace Ini::Detail {
namespace {

// A read of a small file (spawn.ini) fits in its first chunk; a large one
// takes a few chunks that double in size, so their count stays small.
constexpr size_t kMinChunk = 4 * 1024;
constexpr size_t kMaxChunk = 16 * 1024 * 1024;

}  // namespace

QUORVIK_HOT_PATH LoadBlock::LoadBlock(std::u16string text) : text_(std::move(text)) {
  // The elements take about three bytes for each character of text.
  nextChunkSize_ = std::clamp(text_.size() * 3, kMinChunk, kMaxChunk);
}

QUORVIK_HOT_PATH LoadBlock::LoadBlock(std::u16string text, std::string spare) : LoadBlock(std::move(text)) {
  spare_ = std::move(spare);
  spare_.resize(spare_.capacity());
  next_ = reinterpret_cast<std::byte*>(spare_.data());
  left_ = spare_.size();
}

QUORVIK_HOT_PATH void* LoadBlock::Allocate(size_t size, size_t alignment) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(next_);
  const size_t pad = (alignment - (at & (alignment - 1))) & (alignment - 1);
  if (next_ != nullptr && pad + size <= left_) {
    std::byte* p = next_ + pad;
    next_ = p + size;
    left_ -= pad + size;
    return p;
  }
  return AllocateInNewChunk(size, alignment);
}

QUORVIK_HOT_PATH void* LoadBlock::AllocateInNewChunk(size_t size, size_t alignment) {
  const size_t chunkSize = std::max(nextChunkSize_, size + alignment);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(chunkSize));
  nextChunkSize_ = std::min(nextChunkSize_ * 2, kMaxChunk);
  next_ = chunks_.back().get();
  left_ = chunkSize;
  return Allocate(size, alignment);
}

QUORVIK_HOT_PATH std::u16string_view LoadBlock::Keep(std::u16string_view text) {
  if (text.empty()) return {};
  auto* p = static_cast<char16_t*>(Allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
  std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  return {p, text.size()};
}

}  // namespace Ini::Detail
