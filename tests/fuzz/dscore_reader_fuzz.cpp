// The match database reader on arbitrary files. The first byte of the input
// (part of the four header bytes the reader skips) picks the format version,
// so every layout is explored. Beyond not crashing, every kept match must obey
// what the reader promises, and a file cut short must keep exactly the
// matches of its complete records.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/statistics_manager.h"
#include "platform/utf.h"

namespace {

using Quorvik::MatchStatistics;
using Quorvik::PlayerStatistics;

// Aborting is what makes the fuzzer record the input as a failure. Unlike assert, this stays
// active when NDEBUG is defined.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

const std::filesystem::path& Folder() {
  // Being a function-local static, the folder is created once, on the first call, and every later
  // input reuses it.
  static const std::filesystem::path folder = [] {
    // In memory where the system offers it: the disk would be the bottleneck.
    std::string name = std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                 : std::filesystem::temp_directory_path().string();
    // mkdtemp replaces the six X's in place, so it needs the writable buffer that name.data()
    // gives, and name holds the real path afterwards.
    name += "/quorvik-fuzz-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return std::filesystem::path(name);
  }();
  return folder;
}

std::vector<MatchStatistics> ReadFile(const uint8_t* data, size_t size, int32_t version) {
  const std::filesystem::path path = Folder() / "dscore.dat";
  {
    // Every call writes the same path, so the old contents must go: the half-length write of an
    // input would otherwise keep the tail of the full one. The inner block closes the stream,
    // which flushes it, before the reader opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Quorvik::StatisticsManager manager;
  manager.ReadDatabase(Platform::Utf8ToUtf16(path.string()), version);
  return std::move(manager.Matches);
}

// An absent text fails just like one that is too long. The limit counts UTF-16 code units, so a
// surrogate pair uses two. Text that surrogate replacement leaves unchanged has no lone surrogate.
bool WellFormedText(const Quorvik::OptionalText& text, size_t maxUnits) {
  if (!text || text->size() > maxUnits) return false;
  return text->find(u'\0') == std::u16string::npos && Platform::ReplaceUnpairedSurrogates(*text) == *text;
}

bool Byte(int32_t v) { return v >= 0 && v <= 255; }

// Fields that a format version does not carry must hold a fixed default, so the expectations
// depend on the same version number the reader was given.
void CheckMatch(const MatchStatistics& m, int32_t version) {
  Check(m.DateAndTime.Ticks() <= Platform::MaxTicks, "date in range");
  Check(m.GameVersion && m.GameVersion->size() == 8, "game version of 8 characters");
  for (char16_t c : *m.GameVersion) Check(c < 0x80, "game version is ASCII");
  Check(WellFormedText(m.MapName, version > 3 ? 64 : 32), "map name");
  Check(WellFormedText(m.GameMode, 32), "game mode");
  Check(!m.MapIsCoop, "MapIsCoop never filled");
  if (version <= 0) Check(m.AverageFPS == 0, "no AverageFPS before version 1");
  if (version <= 2) Check(m.GameID == 0, "no GameID before version 3");
  if (version <= 5) Check(m.IsValidForStar, "no IsValidForStar before version 6");
  Check(m.Players.size() <= 255, "at most 255 players");
  // Both values are recomputed from the player list, so the stored human count is tested against
  // the players actually kept. An AI player marked as local does not count as the local human.
  int humans = 0;
  bool localHuman = false;
  for (const PlayerStatistics& p : m.Players) {
    Check(WellFormedText(p.Name, 16), "player name");
    Check(Byte(p.Side) && Byte(p.Team) && Byte(p.AILevel) && Byte(p.Color), "byte numbers");
    if (version <= 2) Check(p.Color == 255, "no colour before version 3");
    if (version <= 4) Check(Byte(p.Economy), "one-byte economy before version 5");
    if (!p.IsAI) ++humans;
    if (p.IsLocalPlayer && !p.IsAI) localHuman = true;
  }
  Check(humans == m.NumberOfHumanPlayers, "NumberOfHumanPlayers");
  Check(localHuman, "kept only with a local human player");
}

// Joins the compared fields into one string, so two matches can be tested with a single ==.
// MapIsCoop is not part of it.
std::string Fingerprint(const MatchStatistics& m) {
  std::ostringstream s;
  s << m.AverageFPS << ',' << m.DateAndTime.Raw() << ',' << m.GameID << ',' << Platform::Utf16ToUtf8(*m.GameMode) << ','
    << Platform::Utf16ToUtf8(*m.GameVersion) << ',' << m.LengthInSeconds << ',' << Platform::Utf16ToUtf8(*m.MapName)
    << ',' << m.NumberOfHumanPlayers << ',' << m.SawCompletion << m.IsValidForStar << ';';
  for (const PlayerStatistics& p : m.Players) {
    s << Platform::Utf16ToUtf8(*p.Name) << ',' << p.Kills << ',' << p.Losses << ',' << p.Economy << ',' << p.Score
      << ',' << p.Side << ',' << p.Team << ',' << p.AILevel << ',' << p.SawEnd << p.WasSpectator << p.Won
      << p.IsLocalPlayer << p.IsAI << ',' << p.Color << ';';
  }
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The signed cast reaches negative versions too: 0xFF gives -1 and 0x80 gives -128. The version
  // is taken once from the full input, so a one-byte input, whose half is empty, still uses the
  // same version for both reads.
  const int32_t version = size > 0 ? static_cast<int8_t>(data[0]) : 6;
  const std::vector<MatchStatistics> all = ReadFile(data, size, version);
  for (const MatchStatistics& m : all) CheckMatch(m, version);

  // Cut in half, the file keeps a leading part of the same matches.
  const std::vector<MatchStatistics> part = ReadFile(data, size / 2, version);
  // This must come before the loop, which indexes all with positions from part.
  Check(part.size() <= all.size(), "a shorter file keeps no more matches");
  for (size_t i = 0; i < part.size(); ++i) Check(Fingerprint(part[i]) == Fingerprint(all[i]), "same leading matches");
  return 0;
}
