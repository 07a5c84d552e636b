#pragma once
// The memory of one read of configuration text: the decoded text, into which
// the names, values and comments of the elements read from it point, and the
// elements themselves, placed one after another in large chunks instead of
// one heap allocation each. Every element made in a block keeps it alive, so
// sections and settings may outlive the configuration that read them, sit in
// other lists, or be the last thing left of a load.
//
// Like the rest of the model the block is not meant for use from several
// threads at once: its count of holders is a plain integer.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Ini::Detail {

class LoadBlock {
 public:
  // Takes the decoded text; chunks for the elements are sized from its
  // length. The block starts with one holder, the reader.
  explicit LoadBlock(std::u16string text);
  // The same, the elements first placed in the memory of spare (which the
  // block takes over: the raw bytes of a file, no longer needed once
  // decoded), so that memory already in use serves again before fresh
  // memory is asked for.
  LoadBlock(std::u16string text, std::string spare);
  LoadBlock(const LoadBlock&) = delete;
  LoadBlock& operator=(const LoadBlock&) = delete;

  std::u16string_view Text() const { return text_; }

  // Returns uninitialised memory for size bytes at the given alignment (a
  // power of two, at most that of std::max_align_t). Raises std::bad_alloc.
  void* Allocate(size_t size, size_t alignment);

  // Returns a copy of the text inside the block. Raises std::bad_alloc.
  std::u16string_view Keep(std::u16string_view text);

  void AddHolder() noexcept { ++holders_; }
  // Frees the block when its last holder lets go.
  void ReleaseHolder() noexcept {
    if (--holders_ == 0) delete this;
  }

 private:
  ~LoadBlock() = default;
  void* AllocateInNewChunk(size_t size, size_t alignment);

  std::u16string text_;
  std::string spare_;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t nextChunkSize_;
  size_t holders_ = 1;
};

// Allocates from a load block: each allocation holds the block, its
// deallocation lets go (the memory itself goes back with the whole block).
// std::allocate_shared with it places an element and its shared count in
// the block, the count last: so the block outlives every use of the memory.
template <class T>
class BlockAllocator {
 public:
  using value_type = T;

  explicit BlockAllocator(LoadBlock* block) noexcept : block_(block) {}
  template <class U>
  BlockAllocator(const BlockAllocator<U>& other) noexcept : block_(other.Block()) {}

  T* allocate(size_t n) {
    void* p = block_->Allocate(n * sizeof(T), alignof(T));
    block_->AddHolder();
    return static_cast<T*>(p);
  }
  void deallocate(T*, size_t) noexcept { block_->ReleaseHolder(); }

  LoadBlock* Block() const noexcept { return block_; }
  template <class U>
  bool operator==(const BlockAllocator<U>& other) const noexcept {
    return block_ == other.Block();
  }

 private:
  LoadBlock* block_;
};

// Holds a block for a while (the reader during a read).
class BlockHolder {
 public:
  explicit BlockHolder(LoadBlock* block) noexcept : block_(block) {}
  BlockHolder(const BlockHolder&) = delete;
  BlockHolder& operator=(const BlockHolder&) = delete;
  ~BlockHolder() { block_->ReleaseHolder(); }
  LoadBlock* operator->() const noexcept { return block_; }
  LoadBlock* Get() const noexcept { return block_; }

 private:
  LoadBlock* block_;
};

}  // namespace Ini::Detail
