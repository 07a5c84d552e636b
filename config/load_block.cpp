#include "config/load_block.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "config/setting.h"
#include "platform/hot_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ini::Detail {
namespace {

// A read of a small file (spawn.ini) fits in its first chunk; a large one
// takes a few chunks that double in size, so their count stays small. What
// a chunk does not use of its size is never touched, so it costs address
// space only.
constexpr size_t kMinChunk = 4 * 1024;
constexpr size_t kMaxChunk = 32 * 1024 * 1024;
// A setting line takes some thirty bytes; the first chunk has room for a
// setting per 24 bytes of text and, for the texts, twice the text's size,
// so that most texts need no second chunk.
constexpr size_t kBytesPerSetting = 24;
// Up to this size a file's bytes are counted for the first chunk.
constexpr size_t kCountedBytes = 4 * 1024 * 1024;

size_t FirstChunkSize(size_t textBytes, size_t settingSize) {
  return std::clamp(textBytes / kBytesPerSetting * settingSize + textBytes * 2, kMinChunk, kMaxChunk);
}

// A file's bytes: every setting line holds an '=', so their number bounds
// that of the settings; and the bytes once read take the texts first, so
// the texts need room for little more than the bytes. A small file's load
// then takes a chunk about the size it uses.
size_t FirstChunkSize(std::string_view bytes, size_t settingSize) {
  if (bytes.size() > kCountedBytes) return FirstChunkSize(bytes.size(), settingSize);
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t assignments = 0, i = 0;
#if defined(__SSE2__)
  // Per-byte counters (a match is -1, so subtracting counts it up), summed
  // before they could wrap: no population count, which the baseline
  // instruction set lacks and would become a library call per block.
  const __m128i eq = _mm_set1_epi8('=');
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i counts = zero;
    const size_t stop = i + std::min<size_t>((n - i) / 16, 255) * 16;
    for (; i < stop; i += 16)
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), eq));
    const __m128i sums = _mm_sad_epu8(counts, zero);
    assignments += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < n; ++i) assignments += p[i] == '=';
  return std::clamp(assignments * settingSize + n + n / 4, kMinChunk, kMaxChunk);
}

}  // namespace

const size_t LoadBlock::kSettingSize = sizeof(Setting);

QUORVIK_HOT_PATH LoadBlock::LoadBlock(size_t textUnits)
    : nextChunkSize_(FirstChunkSize(textUnits * sizeof(char16_t), sizeof(Setting))) {}

QUORVIK_HOT_PATH LoadBlock::LoadBlock(std::string bytes)
    : bytes_(std::move(bytes)), nextChunkSize_(FirstChunkSize(std::string_view(bytes_), sizeof(Setting))) {
  bytesNext_ = bytesLimit_ = reinterpret_cast<std::byte*>(bytes_.data());
}

QUORVIK_HOT_PATH LoadBlock::~LoadBlock() {
  auto destroy = [](Chunk& chunk) {
    auto* settings = reinterpret_cast<Setting*>(chunk.Memory.get());
    for (size_t i = 0; i < chunk.Settings; ++i) settings[i].Setting::~Setting();
  };
  destroy(first_);
  for (Chunk& chunk : more_) destroy(chunk);
}

// Unsized: not every compiler of the project's builds offers sized deallocation.
void ChunkFree::operator()(std::byte* p) const noexcept { ::operator delete(p); }

QUORVIK_HOT_PATH void* LoadBlock::AllocateInNewChunk(size_t size, size_t alignment) {
  const size_t chunkSize = std::max(nextChunkSize_, size + alignment + kSettingSize);
  Chunk* chunk = &first_;
  if (first_.Memory) {
    more_.reserve(more_.size() + 1);
    chunk = &more_.emplace_back();
  }
  // Plain operator new rather than new[]: the same allocation, and a fresh
  // process has resolved it already.
  chunk->Memory =
      std::unique_ptr<std::byte, ChunkFree>(static_cast<std::byte*>(::operator new(chunkSize)), ChunkFree{});
  nextChunkSize_ = std::min(nextChunkSize_ * 2, kMaxChunk);
  nextSetting_ = chunk->Memory.get();
  top_ = nextSetting_ + chunkSize;
  return TakeFromTop(size, alignment);
}

}  // namespace Ini::Detail
