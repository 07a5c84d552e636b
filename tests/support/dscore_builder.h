#pragma once
// Builds the bytes of a match database (dscore.dat) in any format version,
// field by field, for tests. Fields a version lacks are not written; text is
// padded with NULs to its field width (and must fit it).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct DscorePlayer {
  std::u16string Name = u"Player";
  // Exact field bytes instead of Name (32 bytes), for broken UTF-16.
  std::optional<std::string> NameBytes;
  int32_t Economy = 0;  // one byte below format version 5
  bool IsAI = false;
  bool IsLocalPlayer = false;
  int32_t Kills = 0;
  int32_t Losses = 0;
  bool SawEnd = false;
  int32_t Score = 0;
  uint8_t Side = 0;
  uint8_t Team = 0;
  uint8_t Color = 0;  // from format version 3
  bool WasSpectator = false;
  bool Won = false;
  uint8_t AILevel = 0;
};

struct DscoreMatch {
  int32_t LengthInSeconds = 0;
  std::string GameVersion = "1.0";  // bytes, padded with NULs to 8
  uint64_t DateAndTime = 0;         // as stored: ticks and kind bits
  bool SawCompletion = false;
  std::optional<uint8_t> PlayerCount;  // default: the number of Players
  int32_t AverageFPS = 0;              // from format version 1
  std::u16string MapName = u"Map";     // 32 code units below version 4, then 64
  std::u16string GameMode = u"Mode";   // 32 code units
  int32_t GameID = 0;                  // from format version 3
  bool IsValidForStar = true;          // from format version 6
  std::vector<DscorePlayer> Players;
};

struct Dscore {
  int Version = 6;
  uint32_t Header = 0;           // the four bytes before the count
  std::optional<int32_t> Count;  // default: the number of Matches
  std::vector<DscoreMatch> Matches;
  std::string Trailing;  // bytes after the last record
};

// A database of the given version holding the matches, counted exactly.
inline Dscore MakeDscore(int version, std::vector<DscoreMatch> matches) {
  Dscore d;
  d.Version = version;
  d.Matches = std::move(matches);
  return d;
}

namespace DscoreDetail {

inline void Int32(std::string& out, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

inline void UInt64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void Byte(std::string& out, int v) { out.push_back(static_cast<char>(v & 0xFF)); }

inline void Padded(std::string& out, const std::string& bytes, size_t width) {
  if (bytes.size() > width) throw std::invalid_argument("field too wide");
  out += bytes;
  out.append(width - bytes.size(), '\0');
}

inline std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace DscoreDetail

inline std::string BuildPlayer(int version, const DscorePlayer& p) {
  using namespace DscoreDetail;
  std::string out;
  if (version > 4) Int32(out, p.Economy);
  else Byte(out, p.Economy);
  Byte(out, p.IsAI);
  Byte(out, p.IsLocalPlayer);
  Int32(out, p.Kills);
  Int32(out, p.Losses);
  Padded(out, p.NameBytes ? *p.NameBytes : Utf16Le(p.Name), 32);
  Byte(out, p.SawEnd);
  Int32(out, p.Score);
  Byte(out, p.Side);
  Byte(out, p.Team);
  if (version > 2) Byte(out, p.Color);
  Byte(out, p.WasSpectator);
  Byte(out, p.Won);
  Byte(out, p.AILevel);
  return out;
}

// The match record without its players.
inline std::string BuildMatchHead(int version, const DscoreMatch& m) {
  using namespace DscoreDetail;
  std::string out;
  Int32(out, m.LengthInSeconds);
  Padded(out, m.GameVersion, 8);
  UInt64(out, m.DateAndTime);
  Byte(out, m.SawCompletion);
  Byte(out, m.PlayerCount ? *m.PlayerCount : static_cast<int>(m.Players.size()));
  if (version > 0) Int32(out, m.AverageFPS);
  Padded(out, Utf16Le(m.MapName), version > 3 ? 128 : 64);
  Padded(out, Utf16Le(m.GameMode), 64);
  if (version > 2) Int32(out, m.GameID);
  if (version > 5) Byte(out, m.IsValidForStar);
  return out;
}

inline std::string BuildDscore(const Dscore& d) {
  using namespace DscoreDetail;
  std::string out;
  Int32(out, d.Header);
  Int32(out, d.Count ? *d.Count : static_cast<int32_t>(d.Matches.size()));
  for (const DscoreMatch& m : d.Matches) {
    out += BuildMatchHead(d.Version, m);
    for (const DscorePlayer& p : m.Players) out += BuildPlayer(d.Version, p);
  }
  out += d.Trailing;
  return out;
}

}  // namespace TestSupport
