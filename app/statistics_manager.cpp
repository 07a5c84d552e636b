#include "app/statistics_manager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "app/helper.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quorvik {
namespace {

// Large enough that the read calls cost little beside the decoding of what
// they bring, small enough to stay in the processor's caches.
constexpr size_t kReadBufferSize = 64 * 1024;
// The widest field, MapName from format version 4.
constexpr size_t kScratchSize = 128;

constexpr uint64_t kTickBits = (uint64_t{1} << 62) - 1;
constexpr int64_t kTwoPow62 = int64_t{1} << 62;
// A local value with more ticks than this stands for a moment less than a day
// before 0001-01-01 00:00:00 UTC: the count wrapped below zero when written.
constexpr int64_t kLocalWrapBound = kTwoPow62 - Platform::TicksPerDay;

// The file ended inside a field. Caught by ReadDatabase, which ends the list.
struct DatabaseEnded {};

// ---- Decoding a field's bytes ----

int32_t Int32At(const uint8_t* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

uint64_t UInt64At(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

// One character per byte; NUL characters stay.
void AsciiAt(const uint8_t* b, size_t length, OptionalText& text) {
  Platform::AsciiToUnits(std::string_view(reinterpret_cast<const char*>(b), length), text.Overwrite(length).data());
}

// UTF-16LE code units (at most the scratch width), broken surrogates
// replaced, then every NUL removed.
void Utf16At(const uint8_t* b, size_t units, OptionalText& text) {
  const std::string_view field(reinterpret_cast<const char*>(b), units * 2);
  if (units <= OptionalText::InlineUnits) {
    // A name: decoded where the record keeps it.
    text.Truncate(Platform::Utf16LeFieldToUnits(field, text.Overwrite(units).data()));
    return;
  }
  char16_t decoded[Platform::kWidestFieldUnits];
  text = std::u16string_view(decoded, Platform::Utf16LeFieldToUnits(field, decoded));
}

// A player's name, 16 UTF-16LE code units, decoded where the record keeps
// it. Nearly every name is text without surrogates followed by nothing but
// NUL padding: its units are then copied as they are and its length is
// where the padding starts. Any other name takes the general decoding.
void NameAt(const uint8_t* b, OptionalText& text) {
  static_assert(OptionalText::InlineUnits >= 16);
  char16_t* out = text.Overwrite(16).data();
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), c);
    const __m128i zero = _mm_setzero_si128();
    const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    // One bit per unit: a NUL, or a surrogate of either kind.
    const auto mask = [](__m128i x, __m128i y) {
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(x, y)));
    };
    const uint32_t nul = mask(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(c, zero));
    const uint32_t surrogates = mask(_mm_cmpeq_epi16(_mm_and_si128(a, surrogateBits), surrogate),
                                     _mm_cmpeq_epi16(_mm_and_si128(c, surrogateBits), surrogate));
    // NULs from some unit to the end, or none: (nul | (nul - 1)) then has
    // every bit below 16 set.
    if (surrogates == 0 && (nul == 0 || ((nul | (nul - 1)) & 0xFFFF) == 0xFFFF)) {
      text.Truncate(nul == 0 ? 16 : static_cast<size_t>(std::countr_zero(nul)));
      return;
    }
  }
#endif
  text.Truncate(Platform::Utf16LeFieldToUnits(std::string_view(reinterpret_cast<const char*>(b), 32), out));
}

// The decoding of each kind of field from its bytes, for a source of bytes
// that hands out the next size bytes of the file through Next(size).
template <typename Source>
class FieldDecoding {
 public:
  int32_t Int32() { return Int32At(Bytes(4)); }

  uint64_t UInt64() { return UInt64At(Bytes(8)); }

  int32_t ByteNumber() { return *Bytes(1); }

  bool Boolean() { return *Bytes(1) != 0; }

  void Ascii(size_t length, OptionalText& text) { AsciiAt(Bytes(length), length, text); }

  void Utf16(size_t units, OptionalText& text) { Utf16At(Bytes(units * 2), units, text); }

 private:
  const uint8_t* Bytes(size_t size) { return static_cast<Source*>(this)->Next(size); }
};

// The fields of one record that lies wholly in the read buffer, in order,
// with no test of the buffer's end.
class RecordCursor : public FieldDecoding<RecordCursor> {
 public:
  explicit RecordCursor(const uint8_t* record) : next_(record) {}

  const uint8_t* Next(size_t size) {
    const uint8_t* field = next_;
    next_ += size;
    return field;
  }

 private:
  const uint8_t* next_;
};

// Hands out the fields of the file in order, each as a pointer to its bytes:
// in the read buffer where the field lies wholly inside it (nearly always),
// otherwise gathered into the start of the one scratch buffer.
class FieldReader : public FieldDecoding<FieldReader> {
 public:
  explicit FieldReader(Platform::ReadOnlyFile& file) : file_(file), buffer_(new uint8_t[kReadBufferSize]) {}

  // The next size bytes of the file where they lie wholly in the read
  // buffer, which moves past them; otherwise null, and nothing is consumed.
  const uint8_t* Whole(size_t size) {
    if (filled_ - position_ < size) return nullptr;
    const uint8_t* record = buffer_.get() + position_;
    position_ += size;
    return record;
  }

  // The next size bytes (at most the scratch size) of the file, valid until
  // the next call. Raises DatabaseEnded when the file ends first,
  // Platform::FileError on a read error.
  const uint8_t* Next(size_t size) {
    if (const uint8_t* field = Whole(size)) return field;
    return Gather(size);
  }

 private:
  // A field cut by the read buffer's end, put together in the scratch buffer.
  const uint8_t* Gather(size_t size) {
    size_t got = 0;
    while (got < size) {
      if (position_ == filled_) {
        filled_ = file_.Read(buffer_.get(), kReadBufferSize);
        position_ = 0;
        if (filled_ == 0) throw DatabaseEnded{};
      }
      const size_t take = std::min(size - got, filled_ - position_);
      std::memcpy(scratch_.data() + got, buffer_.get() + position_, take);
      position_ += take;
      got += take;
    }
    return scratch_.data();
  }

  Platform::ReadOnlyFile& file_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t position_ = 0;
  size_t filled_ = 0;
  std::array<uint8_t, kScratchSize> scratch_{};
};

// Reads the next player record into p, a new record.
template <typename Fields>
void ReadPlayer(Fields& in, int32_t version, PlayerStatistics& p) {
  p.Economy = version > 4 ? in.Int32() : in.ByteNumber();
  p.IsAI = in.Boolean();
  p.IsLocalPlayer = in.Boolean();
  p.Kills = in.Int32();
  p.Losses = in.Int32();
  in.Utf16(16, p.Name);
  p.SawEnd = in.Boolean();
  p.Score = in.Int32();
  p.Side = in.ByteNumber();
  p.Team = in.ByteNumber();
  if (version > 2) p.Color = in.ByteNumber();
  p.WasSpectator = in.Boolean();
  p.Won = in.Boolean();
  p.AILevel = in.ByteNumber();
}

// The layout of format versions 5 and up, at fixed offsets, for a player
// record that lies wholly in the read buffer (nearly every one).
void ReadPlayer5(const uint8_t* r, PlayerStatistics& p) {
  p.Economy = Int32At(r);
  p.IsAI = r[4] != 0;
  p.IsLocalPlayer = r[5] != 0;
  p.Kills = Int32At(r + 6);
  p.Losses = Int32At(r + 10);
  NameAt(r + 14, p.Name);
  p.SawEnd = r[46] != 0;
  p.Score = Int32At(r + 47);
  p.Side = r[51];
  p.Team = r[52];
  p.Color = r[53];
  p.WasSpectator = r[54] != 0;
  p.Won = r[55] != 0;
  p.AILevel = r[56];
}

// The bytes of a player record in the given version.
size_t PlayerRecordBytes(int32_t version) { return 53u + (version > 4 ? 3u : 0u) + (version > 2 ? 1u : 0u); }

// The bytes of a match record without its players in the given version: no
// record is shorter, so the file's size bounds how many it can hold.
size_t MatchRecordBytes(int32_t version) {
  return 22u + (version > 0 ? 4u : 0u) + (version > 3 ? 128u : 64u) + 64u + (version > 2 ? 4u : 0u) +
         (version > 5 ? 1u : 0u);
}

// A match record without its players in format version 6 and up.
constexpr size_t kMatchBytes6 = 223;

// Reads the next match record and its players into match, a new record.
// Returns whether the match is kept: its date-time decodes and one of its
// players is the local player as a human. A date-time that does not decode
// writes the time-error status line at once; the rest of the record is read
// all the same. Raises DatabaseEnded and Platform::FileError.
bool ReadMatch(FieldReader& in, int32_t version, MatchStatistics& match) {
  std::optional<Platform::DateTime> date;
  int32_t playerCount = 0;
  const uint8_t* r = version > 5 ? in.Whole(kMatchBytes6) : nullptr;
  if (r != nullptr) {
    // Format version 6 and up, wholly in the read buffer (nearly every
    // record): the fields at their fixed offsets.
    match.LengthInSeconds = Int32At(r);
    AsciiAt(r + 4, 8, match.GameVersion);
    date = StatisticsManager::DecodeDateTime(UInt64At(r + 12));
    if (!date) Helper::Print(u"Removed one gameplay history. Reason: time error.");
    else match.DateAndTime = *date;
    match.SawCompletion = r[20] != 0;
    playerCount = r[21];
    match.AverageFPS = Int32At(r + 22);
    Utf16At(r + 26, 64, match.MapName);
    Utf16At(r + 154, 32, match.GameMode);
    match.GameID = Int32At(r + 218);
    match.IsValidForStar = r[222] != 0;
  } else {
    match.LengthInSeconds = in.Int32();
    in.Ascii(8, match.GameVersion);
    date = StatisticsManager::DecodeDateTime(in.UInt64());
    if (!date) Helper::Print(u"Removed one gameplay history. Reason: time error.");
    else match.DateAndTime = *date;
    match.SawCompletion = in.Boolean();
    playerCount = in.ByteNumber();
    if (version > 0) match.AverageFPS = in.Int32();
    in.Utf16(version > 3 ? 64 : 32, match.MapName);
    in.Utf16(32, match.GameMode);
    if (version > 2) match.GameID = in.Int32();
    if (version > 5) match.IsValidForStar = in.Boolean();
  }
  bool localHuman = false;
  match.Players.reserve(static_cast<size_t>(playerCount));
  const size_t playerBytes = PlayerRecordBytes(version);
  // Nearly always, all the player records of a match lie in the read buffer
  // together: then they are decoded one after another with no test of the
  // buffer's end at all.
  if (const uint8_t* records = version > 4 ? in.Whole(playerBytes * static_cast<size_t>(playerCount)) : nullptr) {
    for (int32_t i = 0; i < playerCount; ++i, records += playerBytes) {
      PlayerStatistics& player = match.Players.emplace_back();
      ReadPlayer5(records, player);
      if (!player.IsAI) {
        ++match.NumberOfHumanPlayers;
        localHuman |= player.IsLocalPlayer;
      }
    }
    return date && localHuman;
  }
  for (int32_t i = 0; i < playerCount; ++i) {
    PlayerStatistics& player = match.Players.emplace_back();
    // Nearly every player record lies wholly in the read buffer: its fields
    // then need no test of the buffer's end each.
    if (const uint8_t* record = in.Whole(playerBytes)) {
      if (version > 4) {
        ReadPlayer5(record, player);
      } else {
        RecordCursor fields(record);
        ReadPlayer(fields, version, player);
      }
    } else {
      ReadPlayer(in, version, player);
    }
    if (!player.IsAI) ++match.NumberOfHumanPlayers;
    if (player.IsLocalPlayer && !player.IsAI) localHuman = true;
  }
  return date && localHuman;
}

// Reads the record count and then the records, appending the kept matches
// to matches. A file cut short (still being written, or a partial copy) ends
// the list after the last complete record. Raises Platform::FileError, with
// a partial record possibly left at the end of matches.
void ReadMatches(FieldReader& in, int32_t version, uint64_t fileSize, std::vector<MatchStatistics>& matches) {
  int32_t count = 0;
  try {
    count = in.Int32();
  } catch (const DatabaseEnded&) {
    return;
  }
  if (count <= 0) return;
  // Room for every record the file can hold, once, rather than growing the
  // list by copies as the records come.
  const uint64_t fits = (fileSize > 8 ? fileSize - 8 : 0) / MatchRecordBytes(version);
  matches.reserve(matches.size() + static_cast<size_t>(std::min<uint64_t>(fits, static_cast<uint64_t>(count))));
  // The records' room is about to be filled from one end to the other.
  Platform::AdviseHugePages(matches.data() + matches.size(),
                            (matches.capacity() - matches.size()) * sizeof(MatchStatistics));
  // The players' lists, one after another in large blocks. Sized as if the
  // whole file were player records: more than there are, but only what is
  // filled is ever touched.
  const RecordBlockScope playerStorage(static_cast<size_t>(
      std::min<uint64_t>(fileSize / PlayerRecordBytes(version), SIZE_MAX / sizeof(PlayerStatistics)) *
      sizeof(PlayerStatistics)));
  for (int32_t record = 0; record < count; ++record) {
    // Each record is read where it is kept; a dropped one is taken off again.
    MatchStatistics& match = matches.emplace_back();
    bool kept = false;
    try {
      kept = ReadMatch(in, version, match);
    } catch (const DatabaseEnded&) {
      matches.pop_back();
      return;
    }
    if (!kept) matches.pop_back();
  }
}

}  // namespace

StatisticsManager::StatisticsManager(std::u16string_view path) {
  try {
    ReadDatabase(path, 6);
  } catch (const Platform::FileError&) {
    Helper::Print(u"Can't process gameplay history! Press any key exit!");
    Helper::WaitKeyAndExit();
  }
}

void StatisticsManager::ReadDatabase(std::u16string_view path, int32_t version) {
  const size_t keptBefore = Matches.size();
  try {
    Platform::ReadOnlyFile file(path);
    const uint64_t size = file.Size();
    file.Seek(4);
    FieldReader in(file);
    ReadMatches(in, version, size, Matches);
  } catch (...) {
    Matches.erase(Matches.begin() + static_cast<std::ptrdiff_t>(keptBefore), Matches.end());
    throw;
  }
}

std::optional<Platform::DateTime> StatisticsManager::DecodeDateTime(uint64_t stored) {
  int64_t ticks = static_cast<int64_t>(stored & kTickBits);
  if ((stored >> 63) == 0) {
    if (ticks > Platform::MaxTicks) return std::nullopt;
    return Platform::DateTime::FromRaw(stored);
  }
  // Local: the ticks count UTC and take the zone's offset at that moment.
  if (ticks > kLocalWrapBound) ticks -= kTwoPow62;
  int64_t offset = 0;
  bool daylightRepeat = false;
  if (ticks < 0) {
    offset = Platform::OffsetForLocal(0, false);
  } else if (ticks > Platform::MaxTicks) {
    offset = Platform::OffsetForLocal(Platform::MaxTicks, false);
  } else {
    const Platform::UtcOffset at = Platform::OffsetAtUtc(ticks);
    offset = at.OffsetTicks;
    daylightRepeat = at.AmbiguousDaylight;
  }
  ticks += offset;
  if (ticks < 0) ticks += Platform::TicksPerDay;
  if (ticks < 0 || ticks > Platform::MaxTicks) return std::nullopt;
  return Platform::DateTime(ticks,
                            daylightRepeat ? Platform::DateTimeKind::LocalDaylight : Platform::DateTimeKind::Local);
}

}  // namespace Quorvik
