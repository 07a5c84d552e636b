#include "bench/sample_data.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

#include "app/program.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Bench {
namespace {

// A small fixed-seed generator, so every run and every side sees the same
// input.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    // Xorshift step: a state of zero would stay zero for good, so the seed must not be zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
  }
  // Gives 0 to n - 1 by remainder, so n must not be zero.
  uint32_t Below(uint32_t n) { return Next() % n; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};

// Names as players choose them: mostly ASCII, some accented, some Chinese,
// some with characters the JSON form escapes; at most 16 code units.
constexpr std::array<std::u16string_view, 24> kPlayerNames{{
    u"Eagle",          u"Fox<1>",  u"NightHawk",    u"tank_rush",      u"Zoë",
    u"Renée & Co",     u"老司机",  u"红色警戒",     u"xX_Sniper_Xx",   u"Commander",
    u"Brick'n'Mortar", u"a+b=c",   u"王者归来",     u"Ångström",       u"ProGamer2024",
    u"`backtick`",     u"Player",  u"MammothTank",  u"超时空军团",     u"Kirov Airship",
    u"Łukasz",         u"AI Hard", u"ChronoLegion", u"Yuri's Revenge",
}};

constexpr std::array<std::u16string_view, 12> kMapNames{{
    u"Tour of Egypt",
    u"North & South",
    u"Little Big Lake",
    u"Heck Freezes Over",
    u"Pinch Point",
    u"Dry Heat",
    u"Arena 33 Forever",
    u"Official <Tournament> Map",
    u"冰天雪地",
    u"Sinkhole",
    u"Lost Lake",
    u"Country Swing",
}};

constexpr std::array<std::u16string_view, 8> kGameModes{{
    u"Standard",
    u"Free for All",
    u"Co-Op Normal",
    u"Tournament 1v1",
    u"Land Grab",
    u"Unholy Alliance",
    u"Custom Mode",
    u"Tech Share",
}};

constexpr std::array<std::u16string_view, 3> kVersions{{u"1.001", u"1.006", u"1.0"}};

}  // namespace

std::vector<Quorvik::MatchStatistics> SampleMatches(size_t count, int players) {
  Random random(0x5EED0001);
  std::vector<Quorvik::MatchStatistics> matches(count);
  // 2023-01-01 and on, about one match every few hours.
  int64_t ticks = 638'081'280'000'000'000;
  for (size_t i = 0; i < count; ++i) {
    Quorvik::MatchStatistics& m = matches[i];
    m.AverageFPS = 30 + static_cast<int32_t>(random.Below(31));
    // The step is at least one hour, so the dates rise strictly from match to match.
    ticks += Platform::TicksPerHour * (1 + random.Below(6)) + random.Below(10'000'000) * 1000;
    m.DateAndTime = Platform::DateTime(ticks, Platform::DateTimeKind::Local);
    m.GameID = static_cast<int32_t>(random.Next());
    m.GameMode = Quorvik::Program::ProcessGameMode(Quorvik::OptionalText(random.Pick(kGameModes)));
    m.GameVersion = std::u16string(random.Pick(kVersions));
    m.LengthInSeconds = 180 + static_cast<int32_t>(random.Below(3600));
    m.MapName = std::u16string(random.Pick(kMapNames));
    m.SawCompletion = true;
    m.IsValidForStar = random.Below(10) != 0;
    m.Players.resize(static_cast<size_t>(players));
    for (int p = 0; p < players; ++p) {
      Quorvik::PlayerStatistics& s = m.Players[static_cast<size_t>(p)];
      s.Name = std::u16string(random.Pick(kPlayerNames));
      s.Kills = static_cast<int32_t>(random.Below(120));
      s.Losses = static_cast<int32_t>(random.Below(120));
      s.Economy = static_cast<int32_t>(random.Below(200'000));
      s.Score = static_cast<int32_t>(random.Below(50'000));
      s.Side = static_cast<int32_t>(random.Below(10));
      s.Team = static_cast<int32_t>(random.Below(4));
      // The first player is the local human, so every match is kept.
      s.IsAI = p > 0 && random.Below(4) == 0;
      s.AILevel = s.IsAI ? static_cast<int32_t>(random.Below(3)) : 0;
      s.SawEnd = random.Below(8) != 0;
      s.WasSpectator = random.Below(16) == 0;
      s.Won = random.Below(2) == 0;
      s.IsLocalPlayer = p == 0;
      s.Color = static_cast<int32_t>(random.Below(8));
      // Player 0 is never an AI, so this counts at least one human when there are players.
      if (!s.IsAI) ++m.NumberOfHumanPlayers;
    }
  }
  return matches;
}

namespace {

// The game client's layout of format version 6, little-endian.
class DatabaseBytes {
 public:
  void Int32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void UInt64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void Byte(int32_t v) { bytes_.push_back(static_cast<char>(v)); }
  void Boolean(bool v) { Byte(v ? 1 : 0); }
  // Padded with NULs to its width.
  void Ascii(std::u16string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) Byte(i < text.size() ? static_cast<char>(text[i]) : 0);
  }
  void Utf16(std::u16string_view text, size_t units) {
    for (size_t i = 0; i < units; ++i) {
      const char16_t c = i < text.size() ? text[i] : 0;
      Byte(c & 0xFF);
      Byte(c >> 8);
    }
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

// Builds the whole file in memory, then writes it at once. The order and width of the fields are
// the format, and the record size in SampleDatabase is worked out from them, so the two must
// change together.
void WriteSampleDatabase(const std::string& path, size_t count, int players) {
  std::vector<Quorvik::MatchStatistics> matches = SampleMatches(count, players);
  DatabaseBytes out;
  out.Int32(6);
  out.Int32(static_cast<int32_t>(count));
  for (const Quorvik::MatchStatistics& m : matches) {
    out.Int32(m.LengthInSeconds);
    out.Ascii(*m.GameVersion, 8);
    // Local kind: the file keeps the UTC instant under the top bit.
    out.UInt64(static_cast<uint64_t>(m.DateAndTime.Ticks()) | (uint64_t{1} << 63));
    out.Boolean(m.SawCompletion);
    // The player count takes one byte, so a match can hold at most 255 players here.
    out.Byte(static_cast<int32_t>(m.Players.size()));
    out.Int32(m.AverageFPS);
    out.Utf16(*m.MapName, 64);
    out.Utf16(*m.GameMode, 32);
    out.Int32(m.GameID);
    out.Boolean(m.IsValidForStar);
    for (const Quorvik::PlayerStatistics& p : m.Players) {
      out.Int32(p.Economy);
      out.Boolean(p.IsAI);
      out.Boolean(p.IsLocalPlayer);
      out.Int32(p.Kills);
      out.Int32(p.Losses);
      out.Utf16(*p.Name, 16);
      out.Boolean(p.SawEnd);
      out.Int32(p.Score);
      out.Byte(p.Side);
      out.Byte(p.Team);
      out.Byte(p.Color);
      out.Boolean(p.WasSpectator);
      out.Boolean(p.Won);
      out.Byte(p.AILevel);
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.Bytes().data(), static_cast<std::streamsize>(out.Bytes().size()));
  // A failed open leaves the stream in a failed state too, so it needs no test of its own.
  if (!file) throw std::runtime_error("cannot write " + path);
}

const std::string& SampleDatabase(size_t matches) {
  constexpr int kPlayers = 8;
  // A match has 223 bytes before its players: 26 up to AverageFPS, 128 for the map name, 64 for
  // the game mode, then 4 and 1. A player has 57, of which the name takes 32. With 8 players that
  // makes 679.
  constexpr size_t kRecordBytes = 223 + kPlayers * 57;
  static std::map<size_t, std::string> paths;
  // References to map elements stay valid when other sizes are added, so the returned path can be
  // kept.
  std::string& path = paths[matches];
  if (path.empty()) {
    const std::filesystem::path folder = std::filesystem::path(QUORVIK_BINARY_DIR) / "bench-data";
    std::filesystem::create_directories(folder);
    path = (folder / ("dscore-" + std::to_string(matches) + ".dat")).string();
    std::error_code error;
    // The 8 is the version and the count; 100000 matches make 67,900,008 bytes. For a missing file
    // the call returns the largest value instead of throwing, which never matches, so the file
    // gets written. Only the size is compared: after a change to the generated values alone, the
    // old file must be deleted by hand.
    if (std::filesystem::file_size(path, error) != 8 + matches * kRecordBytes) {
      WriteSampleDatabase(path, matches, kPlayers);
    }
  }
  return path;
}

std::string SampleIniUtf8(size_t bytes) {
  Random random(0x5EED0002);
  static constexpr std::array<std::string_view, 8> kKeys{
      {"Name", "Side", "Color", "Difficulty", "Speed", "Credits", "Options", "Start"}};
  static constexpr std::array<std::string_view, 10> kValues{{
      "Commander",
      "12",
      "-3",
      "0.75",
      "true",
      "{1, 2, 3, 4}",
      "\"quoted; with # marks\"",
      "\"  padded value  \"",
      "红色警戒",
      "C:\\Games\\Client\\dscore.dat",
  }};
  std::string text;
  text.reserve(bytes + 256);
  text += "; generated settings\r\nVersion = 3\r\n\r\n";
  for (unsigned section = 0; text.size() < bytes; ++section) {
    if (section % 3 == 0) text += "# section notes\r\n; second line of notes\r\n";
    text += "[Section";
    text += std::to_string(section);
    text += section % 5 == 0 ? "] ; inline note\r\n" : "]\r\n";
    const unsigned settings = 8 + random.Below(16);
    for (unsigned k = 0; k < settings; ++k) {
      if (random.Below(6) == 0) text += "; about the next setting\r\n";
      text += kKeys[k % kKeys.size()];
      text += std::to_string(k);
      text += random.Below(2) ? " = " : "=";
      text += kValues[random.Below(kValues.size())];
      if (random.Below(4) == 0) text += " ; trailing comment";
      text += "\r\n";
    }
    if (random.Below(3) == 0) text += "\r\n";
  }
  return text;
}

}  // namespace Bench
