#pragma once
// The memory of one read of configuration text. It holds the texts of the
// elements read (names, values, comments: only these pieces, decoded, not
// the whole text), the sections, and the settings, which lie one after
// another instead of one heap allocation each.
//
// The settings and the other pieces share chunks: the settings fill a
// chunk from its start, one after another, the texts and the sections from
// its end, so that a small text's load touches only the memory it uses.
//
// The block is held by shared references (std::shared_ptr). A setting read
// from text shares the block's count: the shared references to it that the
// model hands out hold the block, which destroys its settings when it goes.
// A section has a count of its own, its memory taken from the block, which
// it holds. Settings hold nothing, so no set of blocks can hold one another:
// elements may outlive the configuration that read them, sit in other lists
// (of other loads too), or be the last thing left of a load.
//
// A file's raw bytes can be handed to the block: the reader cuts the lines
// from them, and the part it has finished with serves as memory for the
// pieces before fresh memory is asked for, so a large file is not held
// twice over while it is read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Ini {
class Setting;
}

namespace Ini::Detail {

// Gives back the memory of a chunk of the block.
struct ChunkFree {
  void operator()(std::byte* p) const noexcept;
};

class LoadBlock {
 public:
  // A block for a text of textUnits code units (or bytes), whose chunks are
  // sized from that. Raises std::bad_alloc.
  explicit LoadBlock(size_t textUnits);
  // The same, taking over the raw bytes of a file.
  explicit LoadBlock(std::string bytes);
  LoadBlock(const LoadBlock&) = delete;
  LoadBlock& operator=(const LoadBlock&) = delete;
  // Destroys the settings made in the block.
  ~LoadBlock();

  // The bytes taken over (empty for none).
  std::string_view Bytes() const { return bytes_; }
  // Lets the bytes before p (a position in them) serve as memory: nothing
  // before p is read any more. Only ever moves forward.
  void ReleaseBytesBefore(const char* p) noexcept {
    std::byte* limit = reinterpret_cast<std::byte*>(bytes_.data()) + (p - bytes_.data());
    if (limit > bytesLimit_) bytesLimit_ = limit;
  }

  // Returns uninitialised memory for size bytes at the given alignment (a
  // power of two, at most that of std::max_align_t). Raises std::bad_alloc.
  void* Allocate(size_t size, size_t alignment) {
    // The bytes already read come first: memory in use anyway.
    if (void* p = TakeFrom(bytesNext_, bytesLimit_, size, alignment)) return p;
    if (void* p = TakeFromTop(size, alignment)) return p;
    return AllocateInNewChunk(size, alignment);
  }

  // Returns room for units code units of text; GiveBack then returns what
  // was not used of it and returns where the used units now start (they
  // may have moved). Raises std::bad_alloc.
  char16_t* AllocateText(size_t units) {
    return static_cast<char16_t*>(Allocate(units * sizeof(char16_t), alignof(char16_t)));
  }
  char16_t* GiveBack(char16_t* text, size_t units, size_t used) noexcept {
    if (used == units) return text;
    std::byte* end = reinterpret_cast<std::byte*>(text + units);
    const size_t unused = (units - used) * sizeof(char16_t);
    if (end == bytesNext_) {
      bytesNext_ -= unused;
      return text;
    }
    if (reinterpret_cast<std::byte*>(text) == top_) {
      // The room was taken from the top of the chunk, which grows down:
      // the used units move up to its end.
      char16_t* moved = text + (units - used);
      std::memmove(moved, text, used * sizeof(char16_t));
      top_ += unused;
      return moved;
    }
    return text;
  }

  // The memory for the next setting: right after the previous one unless
  // the chunk is full. The setting constructed there is the block's once
  // SettingMade is called. Raises std::bad_alloc.
  void* NextSetting() {
    if (static_cast<size_t>(top_ - nextSetting_) < kSettingSize) AllocateInNewChunk(0, 1);
    return nextSetting_;
  }
  void SettingMade() noexcept {
    ++Current().Settings;
    nextSetting_ += kSettingSize;
  }

 private:
  static const size_t kSettingSize;

  // Takes size bytes at the alignment from [next, end), or returns null.
  static void* TakeFrom(std::byte*& next, std::byte* end, size_t size, size_t alignment) noexcept {
    const uintptr_t at = reinterpret_cast<uintptr_t>(next);
    const uintptr_t aligned = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
    if (next == nullptr || aligned > reinterpret_cast<uintptr_t>(end) ||
        reinterpret_cast<uintptr_t>(end) - aligned < size)
      return nullptr;
    std::byte* p = next + (aligned - at);
    next = p + size;
    return p;
  }
  // Takes size bytes at the alignment from the top of the chunk's free
  // part, or returns null.
  void* TakeFromTop(size_t size, size_t alignment) noexcept {
    if (top_ == nullptr) return nullptr;
    const uintptr_t top = reinterpret_cast<uintptr_t>(top_);
    const uintptr_t low = reinterpret_cast<uintptr_t>(nextSetting_);
    if (top - low < size) return nullptr;
    const uintptr_t at = (top - size) & ~(uintptr_t{alignment} - 1);
    if (at < low) return nullptr;
    top_ = nextSetting_ + (at - low);
    return top_;
  }
  // Starts a chunk with room for at least size bytes at the alignment, and
  // takes them from its top (none for size 0).
  void* AllocateInNewChunk(size_t size, size_t alignment);

  // A chunk holds the settings from its start upwards and every other piece
  // from its end downwards; what lies between is never touched, so it costs
  // address space only.
  struct Chunk {
    std::unique_ptr<std::byte, ChunkFree> Memory;
    size_t Settings = 0;
  };
  Chunk& Current() noexcept { return more_.empty() ? first_ : more_.back(); }

  std::string bytes_;
  // The free part of the bytes: [bytesNext_, bytesLimit_).
  std::byte* bytesNext_ = nullptr;
  std::byte* bytesLimit_ = nullptr;
  // The free part of the current chunk: [nextSetting_, top_).
  std::byte* nextSetting_ = nullptr;
  std::byte* top_ = nullptr;
  size_t nextChunkSize_;
  Chunk first_;
  std::vector<Chunk> more_;
};

// Allocates a section and its shared count from a load block, which each
// allocation holds until it is given back.
template <class T>
class BlockAllocator {
 public:
  using value_type = T;

  explicit BlockAllocator(std::shared_ptr<LoadBlock> block) noexcept : block_(std::move(block)) {}
  template <class U>
  BlockAllocator(const BlockAllocator<U>& other) noexcept : block_(other.Block()) {}

  T* allocate(size_t n) { return static_cast<T*>(block_->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) noexcept {}

  const std::shared_ptr<LoadBlock>& Block() const noexcept { return block_; }
  template <class U>
  bool operator==(const BlockAllocator<U>& other) const noexcept {
    return block_ == other.Block();
  }

 private:
  std::shared_ptr<LoadBlock> block_;
};

}  // namespace Ini::Detail
