#include "config/load_block.h"

#include <algorithm>
#include <cstdint>

#include "config/setting.h"
#include "platform/hot_path.h"

namespace Ini::Detail {
namespace {

// A read of a small file (spawn.ini) fits in its first chunks; a large one
// takes a few chunks that double in size, so their count stays small. What
// a chunk does not use of its size is never touched, so it costs address
// space only.
constexpr size_t kMinChunk = 4 * 1024;
constexpr size_t kMaxChunk = 16 * 1024 * 1024;
// A setting line takes some thirty bytes; the first chunk of settings is
// sized for a line of 24, so that most texts need no second one.
constexpr size_t kBytesPerSetting = 24;
constexpr size_t kMinSettings = 16;
constexpr size_t kMaxSettings = kMaxChunk / sizeof(Setting);

}  // namespace

QUORVIK_HOT_PATH LoadBlock::LoadBlock(size_t textUnits)
    : nextChunkSize_(std::clamp(textUnits * 2, kMinChunk, kMaxChunk)),
      nextSettingChunk_(std::clamp(textUnits / kBytesPerSetting, kMinSettings, kMaxSettings)) {}

QUORVIK_HOT_PATH LoadBlock::LoadBlock(std::string bytes)
    : bytes_(std::move(bytes)),
      nextChunkSize_(std::clamp(bytes_.size(), kMinChunk, kMaxChunk)),
      nextSettingChunk_(std::clamp(bytes_.size() / kBytesPerSetting, kMinSettings, kMaxSettings)) {
  bytesNext_ = bytesLimit_ = reinterpret_cast<std::byte*>(bytes_.data());
}

QUORVIK_HOT_PATH LoadBlock::~LoadBlock() {
  for (SettingChunk& chunk : settingChunks_) {
    auto* settings = reinterpret_cast<Setting*>(chunk.Memory.get());
    for (size_t i = 0; i < chunk.Count; ++i) settings[i].Setting::~Setting();
  }
}

const size_t LoadBlock::kSettingSize = sizeof(Setting);

QUORVIK_HOT_PATH void* LoadBlock::AllocateInNewChunk(size_t size, size_t alignment) {
  const size_t chunkSize = std::max(nextChunkSize_, size + alignment);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(chunkSize));
  nextChunkSize_ = std::min(nextChunkSize_ * 2, kMaxChunk);
  next_ = chunks_.back().get();
  chunkEnd_ = next_ + chunkSize;
  return TakeFrom(next_, chunkEnd_, size, alignment);
}

QUORVIK_HOT_PATH void LoadBlock::AddSettingChunk() {
  const size_t capacity = nextSettingChunk_;
  settingChunks_.reserve(settingChunks_.size() + 1);
  settingChunks_.push_back({std::make_unique_for_overwrite<std::byte[]>(capacity * sizeof(Setting)), capacity, 0});
  nextSettingChunk_ = std::min(nextSettingChunk_ * 2, kMaxSettings);
  nextSetting_ = settingChunks_.back().Memory.get();
  settingsEnd_ = nextSetting_ + capacity * sizeof(Setting);
}

}  // namespace Ini::Detail
