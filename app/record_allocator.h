#pragma once
// Storage for the lists inside records (a match's players). A database read
// makes one small list per match, a hundred thousand of them and more, each
// filled at once and kept to the end of the run: one heap allocation each,
// spread over memory that the system maps a small page at a time, costs more
// than the decoding. While a RecordBlockScope is open on a thread, the lists
// allocated there are carved one after another out of large blocks instead,
// which the system may back with huge pages. A block lives as long as any
// list carved from it: records stay self-contained values that can be
// copied, moved and outlive whoever read them. Everywhere else the lists use
// the heap as usual.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace Quorvik {

// One block of list storage; the lists carved from it and the open scope
// that carves them each hold a reference.
class RecordBlock {
 public:
  // A new block with room for at least bytes, holding one reference.
  // Raises std::bad_alloc.
  static RecordBlock* Create(size_t bytes);

  // size bytes (a multiple of the alignment, 8), with a reference for them,
  // or null when the block has no such room left.
  void* Carve(size_t size) noexcept {
    if (size > capacity_ - used_) return nullptr;
    void* p = Data() + used_;
    used_ += size;
    refs_.fetch_add(1, std::memory_order_relaxed);
    return p;
  }

  // Drops one reference; the last one frees the block.
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }

  static constexpr size_t Alignment = 8;

 private:
  RecordBlock(size_t capacity, size_t alignment) : capacity_(capacity), alignment_(alignment) {}
  char* Data() noexcept { return reinterpret_cast<char*>(this) + kHeaderBytes; }
  void Destroy() noexcept;

  static constexpr size_t kHeaderBytes = 64;

  std::atomic<size_t> refs_{1};
  size_t capacity_;
  size_t used_ = 0;
  size_t alignment_;
};

// Opens a scope in which the record lists allocated on this thread are
// carved from blocks; expectedBytes, an estimate of how much they will
// take, sizes the first block. Scopes do not nest. Closing the scope drops
// its reference to the current block; lists carved earlier keep theirs.
class RecordBlockScope {
 public:
  explicit RecordBlockScope(size_t expectedBytes) noexcept;
  ~RecordBlockScope();
  RecordBlockScope(const RecordBlockScope&) = delete;
  RecordBlockScope& operator=(const RecordBlockScope&) = delete;

  // size bytes (a multiple of RecordBlock::Alignment) from the open scope's
  // block, a new one when it is full, starting with the owner word: the
  // block. Null when no scope is open on this thread, or when no new block
  // can be had.
  static void* Carve(size_t size) noexcept {
    State& s = Current();
    if (!s.Open) return nullptr;
    if (s.Block != nullptr) {
      if (void* p = s.Block->Carve(size)) {
        *static_cast<RecordBlock**>(p) = s.Block;
        return p;
      }
    }
    return CarveFromNewBlock(size);
  }

 private:
  struct State {
    RecordBlock* Block = nullptr;
    size_t Expected = 0;
    bool Open = false;
  };
  static State& Current() noexcept {
    thread_local State state;
    return state;
  }
  static void* CarveFromNewBlock(size_t size) noexcept;
};

// The allocator of the lists inside records: from the open scope's block
// when there is one, otherwise from the heap. Every allocation starts with a
// word naming its block (null for the heap), so any allocator can free
// what any other allocated: all compare equal.
template <class T>
class RecordAllocator {
 public:
  static_assert(alignof(T) <= RecordBlock::Alignment, "record list elements need at most 8-byte alignment");
  using value_type = T;
  using is_always_equal = std::true_type;

  RecordAllocator() noexcept = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > (SIZE_MAX - kOwnerBytes) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = kOwnerBytes + n * sizeof(T);
    void* p = RecordBlockScope::Carve(RoundUp(bytes));
    if (p == nullptr) {
      p = ::operator new(bytes);
      *static_cast<RecordBlock**>(p) = nullptr;
    }
    return reinterpret_cast<T*>(static_cast<char*>(p) + kOwnerBytes);
  }

  void deallocate(T* items, size_t) noexcept {
    void* p = reinterpret_cast<char*>(items) - kOwnerBytes;
    if (RecordBlock* block = *static_cast<RecordBlock**>(p)) block->Release();
    else ::operator delete(p);
  }

  friend bool operator==(const RecordAllocator&, const RecordAllocator&) noexcept { return true; }

 private:
  static constexpr size_t kOwnerBytes = RecordBlock::Alignment;
  static constexpr size_t RoundUp(size_t bytes) noexcept {
    return (bytes + RecordBlock::Alignment - 1) & ~(RecordBlock::Alignment - 1);
  }
};

}  // namespace Quorvik
