#include "app/record_allocator.h"

#include <algorithm>
#include <new>

#include "platform/memory.h"

namespace Quorvik {
namespace {

// Blocks of this size and up start on a huge-page boundary, so that every
// huge page of them can be a huge page.
constexpr size_t kHugePage = size_t{2} << 20;
// The largest block: a database beyond it takes several, so that an
// estimate far above what is used reserves little more than what is used.
constexpr size_t kLargestBlock = size_t{16} << 20;
// The smallest block, also for a database larger than expected.
constexpr size_t kSmallestBlock = size_t{64} << 10;

}  // namespace

RecordBlock* RecordBlock::Create(size_t bytes) {
  const size_t total = kHeaderBytes + bytes;
  const size_t alignment = total >= kHugePage ? kHugePage : alignof(RecordBlock);
  void* memory = ::operator new (total, std::align_val_t{alignment});
  // The block is about to be filled from one end to the other. Asked before
  // the header is written: a huge page can only back memory of which no
  // page has been touched yet.
  Platform::AdviseHugePages(memory, total);
  return new (memory) RecordBlock(bytes, alignment);
}

void RecordBlock::Destroy() noexcept {
  const size_t alignment = alignment_;
  this->~RecordBlock();
  ::operator delete (static_cast<void*>(this), std::align_val_t{alignment});
}

RecordBlockScope::RecordBlockScope(size_t expectedBytes) noexcept {
  State& s = Current();
  s.Open = true;
  s.Expected = expectedBytes;
}

RecordBlockScope::~RecordBlockScope() {
  State& s = Current();
  if (s.Block != nullptr) s.Block->Release();
  s = State{};
}

void* RecordBlockScope::CarveFromNewBlock(size_t size) noexcept {
  State& s = Current();
  // What is still expected, within the block sizes; at least this request.
  const size_t bytes = std::max(size, std::clamp(s.Expected, kSmallestBlock, kLargestBlock));
  RecordBlock* block = nullptr;
  try {
    block = RecordBlock::Create(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (s.Block != nullptr) s.Block->Release();
  s.Block = block;
  s.Expected -= std::min(s.Expected, bytes);
  void* p = block->Carve(size);
  *static_cast<RecordBlock**>(p) = block;
  return p;
}

}  // namespace Quorvik
