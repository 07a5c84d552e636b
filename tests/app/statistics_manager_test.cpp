/*
 * Checks how the reader turns the bytes of a dscore.dat file into match records. Most tests fill a
 * Dscore, let BuildDscore make the bytes, write them to a temporary folder and read them back with
 * the same version. Two layout tests place the bytes by hand, so the builder is checked along with
 * the reader. The rest cover format versions, which matches are kept, record counts, text and date
 * decoding, files cut at each length, and failures to open the file. Date tests that depend on the
 * zone set it for their own duration.
 */
#include "app/statistics_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "support/captured_output.h"
#include "support/dscore_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::MaxTicks;
using Platform::TicksPerDay;
using Platform::TicksPerHour;
using Quorvik::MatchStatistics;
using Quorvik::PlayerStatistics;
using Quorvik::StatisticsManager;
using TestSupport::BuildDscore;
using TestSupport::Dscore;
using TestSupport::DscoreMatch;
using TestSupport::DscorePlayer;
using TestSupport::MakeDscore;

// A stored date is 64 bits wide: the low 62 are ticks, bit 62 marks UTC and bit 63 marks local
// time. With neither bit set the kind is unspecified.
constexpr uint64_t kUtcBit = uint64_t{1} << 62;
constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr uint64_t kAllTickBits = kUtcBit - 1;

const char* const kTimeError = "Removed one gameplay history. Reason: time error.";

// Throws on an impossible date instead of returning 0, so a mistyped date in a test table cannot
// pass for the year 1.
int64_t Ticks(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t fraction = 0) {
  int64_t t = 0;
  if (!Platform::FromCivil({y, mo, d, h, mi, s, fraction}, t)) throw std::invalid_argument("bad date");
  return t;
}

std::u16string Path(const std::filesystem::path& p) { return Platform::Utf8ToUtf16(p.string()); }

// Whether the output is exactly these status lines: "HH:mm:ss | message" and
// CR LF each (the tests run with ":" as the time separator).
bool AreStatusLines(const std::string& output, const std::vector<std::string>& messages) {
  // Works on a copy and cuts each matched line off its front. Whatever remains after the last
  // message is unexpected output and makes the result false.
  std::string rest = output;
  for (const std::string& message : messages) {
    const std::string line = TestSupport::AsCaptured(message + "\r\n");
    // 11 is the eight characters of the time stamp plus the three of " | ". Testing the length
    // first keeps the indexing and the compare calls below inside the string.
    if (rest.size() < 11 + line.size()) return false;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
      if (rest[i] < '0' || rest[i] > '9') return false;
    if (rest[2] != ':' || rest[5] != ':' || rest.compare(8, 3, " | ") != 0) return false;
    if (rest.compare(11, line.size(), line) != 0) return false;
    rest.erase(0, 11 + line.size());
  }
  return rest.empty();
}

struct ReadResult {
  std::vector<MatchStatistics> Matches;
  std::string Output;  // what the reader wrote to the console
};

// Writes the bytes under one fixed name in the caller's folder, so a caller that reads many
// variants reuses a single file. Passing false for captureOutput skips the capture and returns an
// empty Output.
ReadResult Read(const TestSupport::TempDir& dir, const std::string& bytes, int32_t version, bool captureOutput = true) {
  const auto path = dir.Write("dscore.dat", bytes);
  StatisticsManager manager;
  if (!captureOutput) {
    manager.ReadDatabase(Path(path), version);
    return {std::move(manager.Matches), ""};
  }
  testing::internal::CaptureStdout();
  manager.ReadDatabase(Path(path), version);
  // Members in a braced list are evaluated from left to right: the matches are moved out first,
  // then the capture is closed and its text taken.
  return {std::move(manager.Matches), testing::internal::GetCapturedStdout()};
}

// The temporary folder may go when this returns, because the result holds its own matches and text
// and does not refer to the file.
ReadResult Read(const std::string& bytes, int32_t version) {
  TestSupport::TempDir dir;
  return Read(dir, bytes, version);
}

// The version is not passed to the reader from the file's header but taken from the same Dscore,
// so the writing and the reading side agree.
std::vector<MatchStatistics> ReadMatches(const Dscore& d) { return Read(BuildDscore(d), d.Version).Matches; }

DscorePlayer LocalHuman(std::u16string name = u"Me") {
  DscorePlayer p;
  p.Name = std::move(name);
  p.IsLocalPlayer = true;
  return p;
}

// The smallest match the reader keeps: one local human player. Tests use the length as a tag to
// tell which records came through.
DscoreMatch KeptMatch(int32_t length = 600) {
  DscoreMatch m;
  m.LengthInSeconds = length;
  m.Players = {LocalHuman()};
  return m;
}

std::string Utf8(const Quorvik::OptionalText& t) {
  if (!t) return "<absent>";
  std::string out;
  for (char16_t c : *t) {
    if (c < 0x20 || c >= 0x7F) {
      // The longest result is a backslash, u, four hex digits and the closing NUL, seven chars in
      // all.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return "\"" + out + "\"";
}

// Every member of a match, so that a mismatch shows which one differs.
std::string Describe(const MatchStatistics& m) {
  std::ostringstream s;
  // The raw date includes the kind bits, so two dates with equal ticks but different kinds give
  // different texts.
  s << "fps=" << m.AverageFPS << " date=" << m.DateAndTime.Raw() << " id=" << m.GameID << " mode=" << Utf8(m.GameMode)
    << " version=" << Utf8(m.GameVersion) << " length=" << m.LengthInSeconds << " coop=" << m.MapIsCoop
    << " map=" << Utf8(m.MapName) << " humans=" << m.NumberOfHumanPlayers << " completion=" << m.SawCompletion
    << " star=" << m.IsValidForStar << "\n";
  for (const PlayerStatistics& p : m.Players) {
    s << "  name=" << Utf8(p.Name) << " kills=" << p.Kills << " losses=" << p.Losses << " economy=" << p.Economy
      << " score=" << p.Score << " side=" << p.Side << " team=" << p.Team << " ai_level=" << p.AILevel
      << " saw_end=" << p.SawEnd << " spectator=" << p.WasSpectator << " won=" << p.Won << " local=" << p.IsLocalPlayer
      << " ai=" << p.IsAI << " color=" << p.Color << "\n";
  }
  return s.str();
}

std::string Describe(const std::vector<MatchStatistics>& matches) {
  std::string out;
  for (const auto& m : matches) out += Describe(m);
  return out;
}

// ---------------------------------------------------------------------------
// Byte layout, written out by hand at the offsets of the format, so the
// builder the other tests use is checked against it too.

void Put(std::string& f, size_t at, uint64_t v, int size) {
  // Writes the low byte first: 1234 is 0x04D2 and becomes D2 04 00 00 with size 4. Bits above the
  // given size are dropped.
  for (int i = 0; i < size; ++i) f[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each unit takes two bytes. No terminator is written: the callers' buffers start as zeros, so the
// rest of a field is NUL padding already.
void PutText16(std::string& f, size_t at, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) Put(f, at + 2 * i, text[i], 2);
}

// Fixes the version 6 layout: 8 bytes of header, 223 for the match and 57 for its player. The
// bytes are compared with the builder's output and then read, so a mistake shared by builder and
// reader would still show.
TEST(DatabaseLayout, Version6RecordAtItsOffsets) {
  std::string f(8 + 223 + 57, '\0');
  // The first four bytes hold an arbitrary pattern, and the record after them must read normally
  // all the same. The next four hold the record count, here 1.
  Put(f, 0, 0xDEADBEEF, 4);
  Put(f, 4, 1, 4);
  const size_t m = 8;
  Put(f, m + 0, 1234, 4);
  // The version text has eight bytes, 4 to 11. Five of them stay NUL here, and the reader must
  // return them as part of the text.
  f.replace(m + 4, 3, "1.0");
  Put(f, m + 12, static_cast<uint64_t>(Ticks(2024, 7, 31, 13, 5)) | kUtcBit, 8);
  f[m + 20] = 1;
  // This byte is the player count. With 1 here, one player record follows the 223 bytes of the
  // match.
  f[m + 21] = 1;
  Put(f, m + 22, 60, 4);
  // The map name takes 64 units, so 26 + 128 = 154 is where the mode starts. The mode takes 32
  // units, and 154 + 64 = 218 is where GameID starts.
  PutText16(f, m + 26, u"Dune");
  PutText16(f, m + 154, u"Battle");
  Put(f, m + 218, 0x01020304, 4);
  f[m + 222] = 0;
  const size_t p = m + 223;
  // Economy has four bytes in this version. 70000 does not fit in two, so a reader that took fewer
  // bytes would return another number.
  Put(f, p + 0, 70000, 4);
  f[p + 4] = 0;
  f[p + 5] = 1;
  Put(f, p + 6, 21, 4);
  Put(f, p + 10, 3, 4);
  PutText16(f, p + 14, u"Me");
  f[p + 46] = 1;
  // The score is signed: -5 is stored as FB FF FF FF and must come back as -5.
  Put(f, p + 47, static_cast<uint32_t>(-5), 4);
  f[p + 51] = 2;
  // 200 is above 127, so the check further down fails if the byte is read as a signed value.
  f[p + 52] = static_cast<char>(200);
  f[p + 53] = 4;
  f[p + 54] = 0;
  f[p + 55] = 7;  // any non-zero byte is true
  f[p + 56] = 5;

  DscorePlayer player = LocalHuman();
  player.Economy = 70000;
  player.Kills = 21;
  player.Losses = 3;
  player.SawEnd = true;
  player.Score = -5;
  player.Side = 2;
  player.Team = 200;
  player.Color = 4;
  player.Won = true;
  player.AILevel = 5;
  DscoreMatch match;
  match.LengthInSeconds = 1234;
  match.DateAndTime = static_cast<uint64_t>(Ticks(2024, 7, 31, 13, 5)) | kUtcBit;
  match.SawCompletion = true;
  match.AverageFPS = 60;
  match.MapName = u"Dune";
  match.GameMode = u"Battle";
  match.GameID = 0x01020304;
  match.IsValidForStar = false;
  match.Players = {player};
  std::string built = [&] {
    Dscore d = MakeDscore(6, {match});
    d.Header = 0xDEADBEEF;
    return BuildDscore(d);
  }();
  // The hand-made record has 7 where the builder puts its own byte for true, so this one byte is
  // set by hand before the comparison.
  built[p + 55] = 7;
  EXPECT_EQ(built, f);

  const auto matches = Read(f, 6).Matches;
  ASSERT_EQ(matches.size(), 1u);
  const MatchStatistics& got = matches[0];
  EXPECT_EQ(got.LengthInSeconds, 1234);
  EXPECT_EQ(got.GameVersion, std::u16string(u"1.0\0\0\0\0\0", 8));
  EXPECT_EQ(got.DateAndTime, DateTime(Ticks(2024, 7, 31, 13, 5), DateTimeKind::Utc));
  EXPECT_TRUE(got.SawCompletion);
  EXPECT_EQ(got.AverageFPS, 60);
  EXPECT_EQ(got.MapName, u"Dune");
  EXPECT_EQ(got.GameMode, u"Battle");
  EXPECT_EQ(got.GameID, 0x01020304);
  EXPECT_FALSE(got.IsValidForStar);
  EXPECT_FALSE(got.MapIsCoop);
  EXPECT_EQ(got.NumberOfHumanPlayers, 1);
  ASSERT_EQ(got.Players.size(), 1u);
  const PlayerStatistics& pl = got.Players[0];
  EXPECT_EQ(pl.Economy, 70000);
  EXPECT_FALSE(pl.IsAI);
  EXPECT_TRUE(pl.IsLocalPlayer);
  EXPECT_EQ(pl.Kills, 21);
  EXPECT_EQ(pl.Losses, 3);
  EXPECT_EQ(pl.Name, u"Me");
  EXPECT_TRUE(pl.SawEnd);
  EXPECT_EQ(pl.Score, -5);
  EXPECT_EQ(pl.Side, 2);
  EXPECT_EQ(pl.Team, 200);
  EXPECT_EQ(pl.Color, 4);
  EXPECT_FALSE(pl.WasSpectator);
  EXPECT_TRUE(pl.Won);
  EXPECT_EQ(pl.AILevel, 5);
}

// Version 0 has no AverageFPS, GameID, IsValidForStar or Color. The map name has 32 units and ends
// at 22 + 64 = 86, and the mode ends at 150, where the player begins.
TEST(DatabaseLayout, Version0RecordAtItsOffsets) {
  std::string f(8 + 150 + 53, '\0');
  Put(f, 4, 1, 4);
  const size_t m = 8;
  Put(f, m + 0, 99, 4);
  f.replace(m + 4, 8, "abcdefgh");
  f[m + 20] = 1;
  f[m + 21] = 1;
  PutText16(f, m + 22, u"Map");
  PutText16(f, m + 86, u"Mode");
  const size_t p = m + 150;
  // Economy takes one byte here against four in version 6, so the fields after it start three
  // bytes earlier: Kills at 3 instead of 6, Name at 11 instead of 14.
  f[p + 0] = static_cast<char>(250);  // Economy in one byte
  f[p + 2] = 1;
  Put(f, p + 3, 8, 4);
  PutText16(f, p + 11, u"Me");
  Put(f, p + 44, 77, 4);
  f[p + 48] = 1;
  f[p + 49] = 2;
  f[p + 50] = 1;  // WasSpectator: version 0 has no colour before it
  f[p + 51] = 1;
  f[p + 52] = 3;

  DscorePlayer player = LocalHuman();
  player.Economy = 250;
  player.Kills = 8;
  player.Score = 77;
  player.Side = 1;
  player.Team = 2;
  player.WasSpectator = true;
  player.Won = true;
  player.AILevel = 3;
  DscoreMatch match;
  match.LengthInSeconds = 99;
  match.GameVersion = "abcdefgh";
  match.SawCompletion = true;
  match.MapName = u"Map";
  match.GameMode = u"Mode";
  match.Players = {player};
  EXPECT_EQ(BuildDscore(MakeDscore(0, {match})), f);

  const auto matches = Read(f, 0).Matches;
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].GameVersion, u"abcdefgh");
  EXPECT_EQ(matches[0].MapName, u"Map");
  EXPECT_EQ(matches[0].GameMode, u"Mode");
  // Fields that the version lacks must hold their defaults: zero for AverageFPS and GameID, true
  // for IsValidForStar and, further down, 255 for Color.
  EXPECT_EQ(matches[0].AverageFPS, 0);
  EXPECT_EQ(matches[0].GameID, 0);
  EXPECT_TRUE(matches[0].IsValidForStar);
  ASSERT_EQ(matches[0].Players.size(), 1u);
  const PlayerStatistics& pl = matches[0].Players[0];
  EXPECT_EQ(pl.Economy, 250);
  EXPECT_EQ(pl.Score, 77);
  EXPECT_EQ(pl.Side, 1);
  EXPECT_EQ(pl.Team, 2);
  EXPECT_EQ(pl.Color, 255);
  EXPECT_TRUE(pl.WasSpectator);
  EXPECT_TRUE(pl.Won);
  EXPECT_EQ(pl.AILevel, 3);
}

// ---------------------------------------------------------------------------
// Each format version: record sizes and the fields it lacks.

struct VersionCase {
  int version;
  size_t matchSize;  // without its players
  size_t playerSize;
};

class VersionLayout : public testing::TestWithParam<VersionCase> {};

// Fills nearly every field with a value other than its default, so a field that is skipped or read
// from the wrong place shows. The id changes the length, date, map letter and GameID, which tells
// two records of one file apart.
DscoreMatch FullMatch(int version, int32_t id) {
  DscoreMatch m;
  m.LengthInSeconds = 1000 + id;
  m.GameVersion = "2.0.0.1";
  // The id is added as single ticks, so the check also covers the lowest digits of the date.
  m.DateAndTime = static_cast<uint64_t>(Ticks(2023, 1, 2, 3, 4, 5)) + static_cast<uint64_t>(id);
  m.SawCompletion = true;
  m.AverageFPS = 59;
  // The full width of the version's MapName field, without a NUL.
  m.MapName = std::u16string(version > 3 ? 64 : 32, static_cast<char16_t>(u'a' + id));
  m.GameMode = std::u16string(32, u'M');
  m.GameID = 4200 + id;
  m.IsValidForStar = false;
  // The first player is a local human, without whom the reader would drop the match. The second is
  // another human, so NumberOfHumanPlayers is 2.
  for (int i = 0; i < 2; ++i) {
    DscorePlayer p;
    p.Name = i == 0 ? u"Me" : u"Rival";
    p.IsLocalPlayer = i == 0;
    p.Economy = 300;  // needs four bytes
    p.Kills = 20 + i;
    p.Losses = 1;
    p.SawEnd = true;
    p.Score = 1500;
    p.Side = 3;
    p.Team = 1;
    p.Color = 7;
    p.Won = i == 0;
    p.AILevel = 9;
    m.Players.push_back(p);
  }
  return m;
}

TEST_P(VersionLayout, ReadsTheVersionsFieldsAndDefaultsTheRest) {
  const VersionCase& c = GetParam();
  Dscore d = MakeDscore(c.version, {FullMatch(c.version, 0), FullMatch(c.version, 1)});
  d.Trailing = std::string(300, '\x01');  // not read: beyond the counted records
  const std::string bytes = BuildDscore(d);
  // Compares the builder's size with the table first, so that a later mismatch points to the
  // reader and not to the file.
  ASSERT_EQ(bytes.size(), 8 + 2 * (c.matchSize + 2 * c.playerSize) + 300);

  const auto matches = Read(bytes, c.version).Matches;
  ASSERT_EQ(matches.size(), 2u);
  // The second record is read from its true start only when every size is right.
  for (int id = 0; id < 2; ++id) {
    SCOPED_TRACE(id);
    const MatchStatistics& m = matches[static_cast<size_t>(id)];
    EXPECT_EQ(m.LengthInSeconds, 1000 + id);
    EXPECT_EQ(m.GameVersion, std::u16string(u"2.0.0.1\0", 8));
    EXPECT_EQ(m.DateAndTime.Ticks(), Ticks(2023, 1, 2, 3, 4, 5) + id);
    EXPECT_EQ(m.DateAndTime.Kind(), DateTimeKind::Unspecified);
    EXPECT_TRUE(m.SawCompletion);
    EXPECT_EQ(m.AverageFPS, c.version > 0 ? 59 : 0);
    EXPECT_EQ(m.MapName, std::u16string(c.version > 3 ? 64 : 32, static_cast<char16_t>(u'a' + id)));
    EXPECT_EQ(m.GameMode, std::u16string(32, u'M'));
    EXPECT_EQ(m.GameID, c.version > 2 ? 4200 + id : 0);
    EXPECT_EQ(m.IsValidForStar, c.version > 5 ? false : true);
    EXPECT_EQ(m.NumberOfHumanPlayers, 2);
    ASSERT_EQ(m.Players.size(), 2u);
    EXPECT_EQ(m.Players[0].Name, u"Me");
    EXPECT_EQ(m.Players[1].Name, u"Rival");
    for (const PlayerStatistics& p : m.Players) {
      // Up to version 4 Economy is a single byte that holds the low part of the number: 300 is
      // stored as 300 - 256 = 44.
      EXPECT_EQ(p.Economy, c.version > 4 ? 300 : 300 % 256);
      EXPECT_EQ(p.Kills, p.IsLocalPlayer ? 20 : 21);
      EXPECT_EQ(p.Losses, 1);
      EXPECT_TRUE(p.SawEnd);
      EXPECT_EQ(p.Score, 1500);
      EXPECT_EQ(p.Side, 3);
      EXPECT_EQ(p.Team, 1);
      EXPECT_EQ(p.Color, c.version > 2 ? 7 : 255);
      EXPECT_FALSE(p.WasSpectator);
      EXPECT_EQ(p.Won, p.IsLocalPlayer);
      EXPECT_EQ(p.AILevel, 9);
    }
  }
}

// The sizes follow the added fields. Version 1 adds 4 bytes of AverageFPS (150 to 154). Version 3
// adds GameID (158) and one byte of Color per player (54). Version 4 doubles the map name, 64
// bytes more (222). Version 5 widens Economy by 3 (57), and version 6 adds the star byte (223).
// Versions below 0 read like 0 and those above 6 like 6, which the two extreme ints confirm.
INSTANTIATE_TEST_SUITE_P(Versions, VersionLayout,
                         testing::Values(VersionCase{-1, 150, 53}, VersionCase{0, 150, 53}, VersionCase{1, 154, 53},
                                         VersionCase{2, 154, 53}, VersionCase{3, 158, 54}, VersionCase{4, 222, 54},
                                         VersionCase{5, 222, 57}, VersionCase{6, 223, 57}, VersionCase{7, 223, 57},
                                         VersionCase{INT_MIN, 150, 53}, VersionCase{INT_MAX, 223, 57}),
                         [](const auto& test) {
                           const int v = test.param.version;
                           // Widened before the sign is changed, because -INT_MIN does not fit in
                           // an int.
                           return v < 0 ? "minus" + std::to_string(-static_cast<int64_t>(v)) : "v" + std::to_string(v);
                         });

// ---------------------------------------------------------------------------
// Which matches are kept.

struct KeepCase {
  const char* name;
  std::vector<DscorePlayer> players;
  bool kept;
  // Has no effect in cases where kept is false, since no match is left to look at.
  int humans;  // NumberOfHumanPlayers when kept
};

DscorePlayer Player(bool local, bool ai, bool spectator = false) {
  DscorePlayer p;
  p.IsLocalPlayer = local;
  p.IsAI = ai;
  p.WasSpectator = spectator;
  return p;
}

class KeepRule : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepRule, KeepsMatchesWithALocalHumanPlayer) {
  DscoreMatch m;
  m.Players = GetParam().players;
  const auto matches = ReadMatches(MakeDscore(6, {m}));
  // Stops the test when the count is wrong, so matches[0] below is read only if it exists.
  ASSERT_EQ(matches.size(), GetParam().kept ? 1u : 0u);
  if (GetParam().kept) {
    EXPECT_EQ(matches[0].NumberOfHumanPlayers, GetParam().humans);
    // The rule decides on whole matches: a kept match keeps all its players, AI players and
    // spectators included.
    EXPECT_EQ(matches[0].Players.size(), GetParam().players.size());
  }
}

// A match stays when at least one player is both local and human, wherever that player stands in
// the list. In "mixed" the local human, the spectator and the remote human give 3, and the two AI
// players add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepRule,
    testing::Values(KeepCase{"no_players", {}, false, 0}, KeepCase{"local_ai_only", {Player(true, true)}, false, 0},
                    KeepCase{"other_humans_only", {Player(false, false), Player(false, false)}, false, 0},
                    KeepCase{"local_human", {Player(true, false)}, true, 1},
                    KeepCase{"local_spectator", {Player(true, false, true)}, true, 1},
                    KeepCase{"two_local_humans", {Player(true, false), Player(true, false)}, true, 2},
                    KeepCase{
                        "local_human_last", {Player(false, true), Player(true, true), Player(true, false)}, true, 1},
                    // Spectators and other machines' humans count; AI players, local or not, do not.
                    KeepCase{"mixed",
                             {Player(true, false), Player(false, false, true), Player(false, false),
                              Player(false, true), Player(true, true)},
                             true,
                             3}),
    [](const auto& test) { return std::string(test.param.name); });

// Dropped matches lie between the kept ones, so the file order must hold across the gaps. The
// second read adds to Matches without clearing it, which gives 1, 2, 3 twice.
TEST(KeepRule, KeepsFileOrderAndAppendsToWhatIsThere) {
  DscoreMatch dropped;
  dropped.Players = {Player(false, false)};
  Dscore d = MakeDscore(6, {KeptMatch(1), dropped, KeptMatch(2), dropped, KeptMatch(3)});
  TestSupport::TempDir dir;
  const auto path = dir.Write("dscore.dat", BuildDscore(d));
  StatisticsManager manager;
  manager.ReadDatabase(Path(path), 6);
  manager.ReadDatabase(Path(path), 6);
  std::vector<int> lengths;
  for (const auto& m : manager.Matches) lengths.push_back(m.LengthInSeconds);
  EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

// 255 is the largest number the one-byte player count can hold, and a signed reading would make it
// -1. The local human comes last, so the decision needs the whole list, and the second match is
// found only if all 255 records were consumed.
TEST(KeepRule, PlayerCountAboveZeroWithTheMaximumOf255Players) {
  DscoreMatch m;
  m.Players.assign(255, Player(false, true));
  m.Players[254] = LocalHuman();
  const auto matches = ReadMatches(MakeDscore(6, {m, KeptMatch(5)}));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].Players.size(), 255u);
  EXPECT_EQ(matches[0].NumberOfHumanPlayers, 1);
  EXPECT_EQ(matches[1].LengthInSeconds, 5);
}

// ---------------------------------------------------------------------------
// The header.

struct CountCase {
  const char* name;
  uint32_t header;
  // When empty, the builder counts the records itself, as the "all" case with its three records
  // shows. A value replaces that count, however far it is from the truth.
  std::optional<int32_t> count;
  size_t kept;
};

class RecordCount : public testing::TestWithParam<CountCase> {};

TEST_P(RecordCount, ReadsAsManyRecordsAsCounted) {
  // Three complete kept records follow the header in every case.
  Dscore d = MakeDscore(6, {KeptMatch(1), KeptMatch(2), KeptMatch(3)});
  d.Header = GetParam().header;
  d.Count = GetParam().count;
  const auto matches = ReadMatches(d);
  ASSERT_EQ(matches.size(), GetParam().kept);
  // The kept records must be the first ones of the file, in order, with lengths 1, 2, 3.
  for (size_t i = 0; i < matches.size(); ++i) EXPECT_EQ(matches[i].LengthInSeconds, static_cast<int>(i + 1));
}

// A zero or negative count reads nothing, even though three records follow. A count below the real
// number stops early, and one far above it ends with the file and keeps the three complete
// records. The first header word takes no part in the decision.
INSTANTIATE_TEST_SUITE_P(Cases, RecordCount,
                         testing::Values(CountCase{"zero", 0, 0, 0}, CountCase{"minus_one", 0, -1, 0},
                                         CountCase{"most_negative", 0, INT32_MIN, 0},
                                         CountCase{"two_of_three", 0, 2, 2}, CountCase{"all", 0, std::nullopt, 3},
                                         CountCase{"header_ff", 0xFFFFFFFF, std::nullopt, 3},
                                         CountCase{"header_version", 6, 2, 2},
                                         // Far more records than the file holds: read until it ends.
                                         CountCase{"two_billion", 0, 2'000'000'000, 3},
                                         CountCase{"int_max", 0, INT32_MAX, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// Covers an empty file and each cut inside the eight header bytes. A file too short to hold its
// count gives no matches and raises no error.
TEST(RecordCount, ShortHeaderGivesNoMatches) {
  const std::string full = BuildDscore(MakeDscore(6, {KeptMatch()}));
  for (size_t length = 0; length < 8; ++length) {
    SCOPED_TRACE(length);
    EXPECT_TRUE(Read(full.substr(0, length), 6).Matches.empty());
  }
}

// ---------------------------------------------------------------------------
// Text decoding.

struct NameCase {
  const char* name;
  std::u16string units;  // the field's code units, padded with NULs
  std::u16string expected;
};

class NameDecoding : public testing::TestWithParam<NameCase> {};

TEST_P(NameDecoding, DecodesUtf16AndRemovesEveryNul) {
  std::string bytes;
  // Splits each unit into low and high byte and passes them on as raw NameBytes, so lone
  // surrogates and inner NULs stand in the file exactly as the case lists them.
  for (char16_t c : GetParam().units) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  DscorePlayer p = LocalHuman();
  p.NameBytes = bytes;
  DscoreMatch m;
  m.Players = {p};
  const auto matches = ReadMatches(MakeDscore(6, {m}));
  ASSERT_EQ(matches.size(), 1u);
  // A name made of NULs alone must come back as an empty text, not as an absent one, and the
  // dereference below relies on that.
  ASSERT_TRUE(matches[0].Players[0].Name.has_value());
  EXPECT_EQ(*matches[0].Players[0].Name, GetParam().expected);
}

// The field has 16 units. A NUL does not end the text: "AB", thirteen NULs and "Z" give "ABZ". A
// name that fills all 16 units has no NUL at all and must not run into the next field. A surrogate
// without its partner becomes U+FFFD, also when the field ends right after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameDecoding,
    testing::Values(NameCase{"plain", u"Alice", u"Alice"}, NameCase{"inner_nul", std::u16string(u"A\0B", 3), u"AB"},
                    NameCase{"all_nul", u"", u""}, NameCase{"full_width", u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP"},
                    NameCase{"one_nul_at_the_end", u"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLMNO"},
                    NameCase{"text_in_the_last_unit_only", std::u16string(15, u'\0') + u"Z", u"Z"},
                    NameCase{"text_after_the_padding", std::u16string(u"AB\0\0\0\0\0\0\0\0\0\0\0\0\0Z", 16), u"ABZ"},
                    NameCase{"nul_in_each_half", std::u16string(u"ABC\0EFGHIJ\0LMNO", 16), u"ABCEFGHIJLMNO"},
                    NameCase{"non_ascii", u"J\u00F6rg\u4E2D", u"J\u00F6rg\u4E2D"},
                    NameCase{"surrogate_pair", u"\U0001F600x", u"\U0001F600x"},
                    NameCase{"lone_high",
                             u"a\xD83D"
                             "b",
                             u"a\uFFFDb"},
                    NameCase{"lone_low", u"\xDE00", u"\uFFFD"},
                    NameCase{"high_at_field_end", u"ABCDEFGHIJKLMNO\xD83D", u"ABCDEFGHIJKLMNO\uFFFD"},
                    // The surrogates are judged before the NUL between them goes.
                    NameCase{"pair_split_by_nul", std::u16string(u"\xD83D\0\xDE00", 3), u"\uFFFD\uFFFD"}),
    [](const auto& test) { return std::string(test.param.name); });

struct VersionTextCase {
  const char* name;
  std::string bytes;  // 8 bytes
  std::u16string expected;
};

class GameVersionDecoding : public testing::TestWithParam<VersionTextCase> {};

// This field differs from the names: its NULs are kept, so the result has eight characters
// whatever the bytes are. Bytes above 0x7F become a question mark each.
TEST_P(GameVersionDecoding, ReadsEightAsciiCharactersKeepingNuls) {
  DscoreMatch m = KeptMatch();
  m.GameVersion = GetParam().bytes;
  const auto matches = ReadMatches(MakeDscore(6, {m}));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].GameVersion, GetParam().expected);
}

// Some literals are split in two so that an escape ends where it should: joined up, \0 and the
// digit 2 would form one octal escape, and \xFF would take in the letters abc as hex digits.
INSTANTIATE_TEST_SUITE_P(Cases, GameVersionDecoding,
                         testing::Values(VersionTextCase{"short", std::string("1.0\0\0\0\0\0", 8),
                                                         std::u16string(u"1.0\0\0\0\0\0", 8)},
                                         VersionTextCase{"inner_nul",
                                                         std::string("1\0"
                                                                     "2\0\0\0\0\0",
                                                                     8),
                                                         std::u16string(u"1\0"
                                                                        "2\0\0\0\0\0",
                                                                        8)},
                                         VersionTextCase{"high_bytes",
                                                         "1.\xE9\x80\xFF"
                                                         "abc",
                                                         u"1.???abc"},
                                         VersionTextCase{"empty", std::string(8, '\0'), std::u16string(8, u'\0')}),
                         [](const auto& test) { return std::string(test.param.name); });

// The file is read through a 64 KiB buffer, filled first from offset 4.
// Dropped matches in front of the kept one, 223 bytes without players and
// 280 with one, move its player records so that the buffer's first end
// falls at each of the 57 bytes of its eleventh player record in turn, and
// so inside every field. Every field must read the same wherever the cut
// falls.
TEST(TextDecoding, FieldsAcrossTheReadBufferReadAlike) {
  // The file offset where the first buffer ends: 65536 bytes read from offset 4 on, which is
  // 65540.
  constexpr size_t kBufferEnd = 4 + 64 * 1024;
  constexpr size_t kCutPlayer = 10;
  DscoreMatch kept = KeptMatch();
  kept.MapName = u"Map \U0001F600 across";
  kept.Players.clear();
  // With 75 players the kept match is 223 + 75 * 57 = 4498 bytes long, so plenty of records lie on
  // both sides of the cut. Each third name ends in a surrogate pair, and Kills, Score and Color
  // follow the index, so a shifted record cannot look right.
  for (int i = 0; i < 75; ++i) {
    DscorePlayer p = i == 0 ? LocalHuman() : DscorePlayer{};
    p.Name = u"Player" + Platform::U16(std::to_string(i)) + (i % 3 == 0 ? u"\U0001F600" : u"");
    p.Kills = i;
    p.Score = 1000 * i;
    p.Color = static_cast<uint8_t>(i);
    kept.Players.push_back(p);
  }
  DscoreMatch withOnePlayer;
  withOnePlayer.Players.push_back(DscorePlayer{});
  for (size_t shift = 0; shift < 57; ++shift) {
    SCOPED_TRACE(shift);
    // The bytes in front of the kept match: 8 of header, then 223 a + 280 b.
    const size_t leading = kBufferEnd - shift - 57 * kCutPlayer - 223 - 8;
    // Looks for the smallest number of 280-byte matches that leaves a multiple of 223. For shift
    // 0, leading is 64739: 189 of them take 52920 bytes and the other 11819 are 53 matches of 223.
    // As 223 is prime and does not divide 280, a number below 223 always works, and 222 * 280 =
    // 62160 stays below leading, so the subtraction cannot wrap.
    size_t withPlayer = 0;
    while ((leading - 280 * withPlayer) % 223 != 0) ++withPlayer;
    // None of these filler matches has a local human player, so the reader walks over their bytes
    // and drops them.
    std::vector<DscoreMatch> matches((leading - 280 * withPlayer) / 223, DscoreMatch{});
    matches.insert(matches.end(), withPlayer, withOnePlayer);
    matches.push_back(kept);
    const Dscore d = MakeDscore(6, matches);
    // Confirms the arithmetic on the real bytes: the kept record, without the 8-byte header of its
    // own file, must start at leading + 8. Otherwise the cut would fall elsewhere and the test
    // would prove nothing.
    ASSERT_EQ(BuildDscore(d).find(BuildDscore(MakeDscore(6, {kept})).substr(8)), leading + 8);
    const auto read = ReadMatches(d);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].MapName, kept.MapName);
    ASSERT_EQ(read[0].Players.size(), kept.Players.size());
    for (size_t i = 0; i < kept.Players.size(); ++i) {
      EXPECT_EQ(read[0].Players[i].Name, kept.Players[i].Name) << "player " << i;
      EXPECT_EQ(read[0].Players[i].Kills, kept.Players[i].Kills) << "player " << i;
      EXPECT_EQ(read[0].Players[i].Score, kept.Players[i].Score) << "player " << i;
      EXPECT_EQ(read[0].Players[i].Color, kept.Players[i].Color) << "player " << i;
    }
  }
}

// The NUL inside "Big\0Map" goes and the parts join up. A mode that fills all 32 units has no
// padding and must come back at full length.
TEST(TextDecoding, MapAndModeDropNulsAndKeepTheirWidth) {
  DscoreMatch m = KeptMatch();
  m.MapName = std::u16string(u"Big\0Map", 7);
  m.GameMode = std::u16string(32, u'\x00E9');
  auto matches = ReadMatches(MakeDscore(6, {m}));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].MapName, u"BigMap");
  EXPECT_EQ(matches[0].GameMode, std::u16string(32, u'\x00E9'));

  m.MapName = u"";
  m.GameMode = u"";
  matches = ReadMatches(MakeDscore(6, {m}));
  ASSERT_EQ(matches.size(), 1u);
  // Empty, not absent.
  EXPECT_EQ(matches[0].MapName, std::optional<std::u16string>(u""));
  EXPECT_EQ(matches[0].GameMode, std::optional<std::u16string>(u""));
}

// ---------------------------------------------------------------------------
// Date-time decoding.

struct DateCase {
  const char* name;
  const char* tz;  // nullptr: whatever zone the machine has
  uint64_t stored;
  // Empty when the stored value cannot be turned into a date within the range.
  std::optional<DateTime> expected;
};

std::string DateCaseName(const testing::TestParamInfo<DateCase>& info) { return info.param.name; }

class DateTimeZoned : public testing::TestWithParam<DateCase> {};

// Neither kind depends on the time zone, so the test sets none and ignores the tz member.
TEST_P(DateTimeZoned, DecodesUnspecifiedAndUtcAsStored) {
  EXPECT_EQ(StatisticsManager::DecodeDateTime(GetParam().stored), GetParam().expected);
}

// The 62 tick bits can hold about 4.6e18 while MaxTicks is about 3.2e18, so values exist that fit
// the field but lie after the year 9999. MaxTicks itself is accepted, one tick more is not, and
// the UTC bit changes nothing about that limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeZoned,
    testing::Values(DateCase{"unspecified_zero", nullptr, 0, DateTime(0, DateTimeKind::Unspecified)},
                    DateCase{"unspecified_max", nullptr, static_cast<uint64_t>(MaxTicks),
                             DateTime(MaxTicks, DateTimeKind::Unspecified)},
                    DateCase{"unspecified_above_max", nullptr, static_cast<uint64_t>(MaxTicks) + 1, std::nullopt},
                    DateCase{"unspecified_all_bits", nullptr, kAllTickBits, std::nullopt},
                    DateCase{"utc_zero", nullptr, kUtcBit, DateTime(0, DateTimeKind::Utc)},
                    DateCase{"utc_summer", nullptr, kUtcBit | static_cast<uint64_t>(Ticks(2024, 7, 31, 13, 5)),
                             DateTime(Ticks(2024, 7, 31, 13, 5), DateTimeKind::Utc)},
                    DateCase{"utc_max", nullptr, kUtcBit | static_cast<uint64_t>(MaxTicks),
                             DateTime(MaxTicks, DateTimeKind::Utc)},
                    DateCase{"utc_above_max", nullptr, kUtcBit | (static_cast<uint64_t>(MaxTicks) + 1), std::nullopt}),
    DateCaseName);

class LocalDateTime : public testing::TestWithParam<DateCase> {};

TEST_P(LocalDateTime, TakesTheZonesOffset) {
  // The zone has to be in place before DecodeDateTime runs, and it stays set until this object
  // goes out of scope. In the zone names "UTC-8" is eight hours east of UTC and "UTC+5" five hours
  // west.
  TestSupport::ScopedZone zone(GetParam().tz);
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  EXPECT_EQ(StatisticsManager::DecodeDateTime(GetParam().stored), GetParam().expected);
}

uint64_t Local(int64_t utcTicks) { return kLocalBit | static_cast<uint64_t>(utcTicks); }
// Bit 62 plays no part in a local value.
uint64_t LocalDst(int64_t utcTicks) { return kLocalBit | kUtcBit | static_cast<uint64_t>(utcTicks); }
DateTime L(int64_t ticks) { return DateTime(ticks, DateTimeKind::Local); }

// Local values whose ticks lie just below the wrap bound: 2^62 less one day.
constexpr int64_t kWrapBound = (int64_t{1} << 62) - TicksPerDay;

// Large tick values stand for times just before year 1: all 62 bits set means -1 tick, and one
// hour east that is TicksPerHour - 1. A result still below zero gets one day added, so 0 at five
// hours west becomes -5 h and then 19 h. At the bound itself the value counts as an ordinary one
// and is too large. In New York's repeated hour, 05:30 UTC less 4 h and 06:30 UTC less 5 h both
// show 01:30, and LocalDaylight marks the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalDateTime,
    testing::Values(DateCase{"plus8_zero", "UTC-8", Local(0), L(8 * TicksPerHour)},
                    DateCase{"minus5_zero_wraps_a_day", "UTC+5", Local(0), L(19 * TicksPerHour)},
                    DateCase{"plus1_all_bits", "UTC-1", kLocalBit | kAllTickBits, L(TicksPerHour - 1)},
                    DateCase{"minus5_all_bits", "UTC+5", kLocalBit | kAllTickBits, L(19 * TicksPerHour - 1)},
                    DateCase{"plus8_just_above_bound", "UTC-8", Local(kWrapBound + 1), L(8 * TicksPerHour + 1)},
                    // -1 day + 1 tick - 5 h, plus one day, is still negative.
                    DateCase{"minus5_just_above_bound", "UTC+5", Local(kWrapBound + 1), std::nullopt},
                    DateCase{"minus5_at_bound", "UTC+5", Local(kWrapBound), std::nullopt},
                    DateCase{"plus8_summer", "UTC-8", Local(Ticks(2024, 7, 31, 5, 5)), L(Ticks(2024, 7, 31, 13, 5))},
                    DateCase{"plus1_summer", "UTC-1", Local(Ticks(2024, 7, 31, 12, 0)), L(Ticks(2024, 7, 31, 13, 0))},
                    DateCase{"bit62_ignored", "UTC-1", LocalDst(Ticks(2024, 7, 31, 12, 0)),
                             L(Ticks(2024, 7, 31, 13, 0))},
                    DateCase{"minus5_max", "UTC+5", Local(MaxTicks), L(MaxTicks - 5 * TicksPerHour)},
                    DateCase{"plus8_max", "UTC-8", Local(MaxTicks), std::nullopt},
                    DateCase{"plus1_max", "UTC-1", Local(MaxTicks - TicksPerHour), L(MaxTicks)},
                    // Above the range, but the zone's offset at the end of the range brings it back.
                    DateCase{"minus5_above_max", "UTC+5", Local(MaxTicks + 1), L(MaxTicks + 1 - 5 * TicksPerHour)},
                    DateCase{"zero_utc_offset", "UTC0", Local(Ticks(2000, 1, 1)), L(Ticks(2000, 1, 1))},
                    // New York puts its clocks back at 2024-11-03 06:00 UTC: 01:00-02:00 is shown twice.
                    DateCase{"ny_summer", "America/New_York", Local(Ticks(2024, 7, 1, 12)), L(Ticks(2024, 7, 1, 8))},
                    DateCase{"ny_winter", "America/New_York", Local(Ticks(2024, 1, 1, 12)), L(Ticks(2024, 1, 1, 7))},
                    DateCase{"ny_repeated_daylight", "America/New_York", Local(Ticks(2024, 11, 3, 5, 30)),
                             DateTime(Ticks(2024, 11, 3, 1, 30), DateTimeKind::LocalDaylight)},
                    DateCase{"ny_repeated_standard", "America/New_York", Local(Ticks(2024, 11, 3, 6, 30)),
                             L(Ticks(2024, 11, 3, 1, 30))},
                    DateCase{"ny_before_repeat", "America/New_York", Local(Ticks(2024, 11, 3, 4, 59, 59)),
                             L(Ticks(2024, 11, 3, 0, 59, 59))},
                    // Berlin: 2024-10-27 01:00 UTC, 03:00 CEST becomes 02:00 CET.
                    DateCase{"berlin_repeated_daylight", "Europe/Berlin", Local(Ticks(2024, 10, 27, 0, 30)),
                             DateTime(Ticks(2024, 10, 27, 2, 30), DateTimeKind::LocalDaylight)},
                    DateCase{"berlin_repeated_standard", "Europe/Berlin", Local(Ticks(2024, 10, 27, 1, 30)),
                             L(Ticks(2024, 10, 27, 2, 30))}),
    DateCaseName);

// A record with a bad date must still be read to its end, or the next would start at the wrong
// byte. The first bad record has two players for that reason, and the versions cover the different
// record sizes.
TEST(TimeError, DropsTheRecordAndReadsTheNextFromItsStart) {
  for (int version : {0, 1, 3, 4, 5, 6}) {
    SCOPED_TRACE(version);
    DscoreMatch bad = KeptMatch(1);
    bad.DateAndTime = static_cast<uint64_t>(MaxTicks) + 1;
    bad.Players.push_back(LocalHuman(u"Second"));
    DscoreMatch good = KeptMatch(2);
    good.DateAndTime = static_cast<uint64_t>(MaxTicks);
    DscoreMatch bad2 = KeptMatch(3);
    // The same failure with the UTC bit set, so both kinds that are read without a zone are
    // covered within a file.
    bad2.DateAndTime = kUtcBit | kAllTickBits;
    const ReadResult r = Read(BuildDscore(MakeDscore(version, {bad, good, bad2, KeptMatch(4)})), version);
    ASSERT_EQ(r.Matches.size(), 2u);
    EXPECT_EQ(r.Matches[0].LengthInSeconds, 2);
    EXPECT_EQ(r.Matches[0].DateAndTime, DateTime(MaxTicks, DateTimeKind::Unspecified));
    EXPECT_EQ(r.Matches[1].LengthInSeconds, 4);
    // One status line for each dropped record.
    EXPECT_TRUE(AreStatusLines(r.Output, {kTimeError, kTimeError})) << r.Output;
  }
}

// The largest date is valid as UTC, but eight hours east it passes the end of the range. So the
// same bytes may be kept or dropped depending on the zone, which is why the test fixes it.
TEST(TimeError, LocalValueOutOfRangeIsATimeError) {
  TestSupport::ScopedZone zone("UTC-8");
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  DscoreMatch bad = KeptMatch(1);
  bad.DateAndTime = Local(MaxTicks);
  const ReadResult r = Read(BuildDscore(MakeDscore(6, {bad, KeptMatch(2)})), 6);
  ASSERT_EQ(r.Matches.size(), 1u);
  EXPECT_EQ(r.Matches[0].LengthInSeconds, 2);
  EXPECT_NE(r.Output.find(kTimeError), std::string::npos);
}

// ---------------------------------------------------------------------------
// A file cut short.

class Truncation : public testing::TestWithParam<int> {};

// Reads the file once for each possible length and expects exactly the kept matches whose records
// lie wholly before the cut. A half-read match must never appear, not even when the local human
// had been read already.
TEST_P(Truncation, KeepsTheCompleteRecordsBeforeTheCutAtEveryLength) {
  const int version = GetParam();
  Dscore d = MakeDscore(version, {});
  DscoreMatch a = FullMatch(version, 0);
  DscoreMatch none = KeptMatch(7);
  none.Players.clear();  // a record without players, dropped
  DscoreMatch b = FullMatch(version, 2);
  b.Players.push_back(LocalHuman(u"Third"));
  DscoreMatch c = KeptMatch(9);
  d.Matches = {a, none, b, c};
  const std::string full = BuildDscore(d);

  // Where each record ends, and what a reader of the whole file keeps.
  std::vector<size_t> ends;
  // Record ends are counted from behind the 8-byte header, from the sizes of the builder's own
  // parts. The check that the last end equals the file size guards the whole table.
  size_t at = 8;
  for (const DscoreMatch& m : d.Matches) {
    at += TestSupport::BuildMatchHead(version, m).size();
    for (const DscorePlayer& p : m.Players) at += TestSupport::BuildPlayer(version, p).size();
    ends.push_back(at);
  }
  ASSERT_EQ(ends.back(), full.size());
  const std::vector<MatchStatistics> all = Read(full, version).Matches;
  ASSERT_EQ(all.size(), 3u);
  // The second record has no players and is dropped, so completing it leaves the number at 1.
  const size_t keptAfter[] = {1, 1, 2, 3};  // kept matches once record i is complete

  TestSupport::TempDir dir;
  // The full length is included, so the uncut file is checked by the same comparison.
  for (size_t length = 0; length <= full.size(); ++length) {
    size_t expected = 0;
    // The ends grow, so the last record that fits sets the result. A cut inside the header or the
    // first record leaves it at 0.
    for (size_t i = 0; i < ends.size(); ++i)
      if (ends[i] <= length) expected = keptAfter[i];
    const std::vector<MatchStatistics> got = Read(dir, full.substr(0, length), version, false).Matches;
    // Compares the texts of all members, so a match with the right length but a wrong field still
    // fails, and the message shows which field.
    ASSERT_EQ(Describe(got),
              Describe(std::vector<MatchStatistics>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(expected))))
        << "cut at " << length;
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, Truncation, testing::Values(0, 2, 3, 4, 5, 6),
                         [](const auto& test) { return "v" + std::to_string(test.param); });

// The cut takes 10 bytes off the last player record, well after the date. The reader therefore
// still reports the time error, although the record never completes, and the first match stays.
TEST(Truncation, TimeErrorRecordCutShortStillPrintsAndKeepsWhatCameBefore) {
  DscoreMatch bad = KeptMatch(2);
  bad.DateAndTime = static_cast<uint64_t>(MaxTicks) + 1;
  const std::string full = BuildDscore(MakeDscore(6, {KeptMatch(1), bad}));
  const ReadResult r = Read(full.substr(0, full.size() - 10), 6);
  ASSERT_EQ(r.Matches.size(), 1u);
  EXPECT_EQ(r.Matches[0].LengthInSeconds, 1);
  EXPECT_NE(r.Output.find(kTimeError), std::string::npos);
}

// ---------------------------------------------------------------------------
// Failures to open or read the file.

TEST(DatabaseFailure, ReadDatabaseRaisesAndLeavesTheListAsItWas) {
  TestSupport::TempDir dir;
  StatisticsManager manager;
  // A good read comes first, so there is one match that the failing reads below could damage.
  manager.ReadDatabase(Path(dir.Write("dscore.dat", BuildDscore(MakeDscore(6, {KeptMatch()})))), 6);
  ASSERT_EQ(manager.Matches.size(), 1u);
  const std::u16string missing = Path(dir.Path() / "Client" / "dscore.dat");
  EXPECT_THROW(manager.ReadDatabase(missing, 6), Platform::FileError);
  EXPECT_THROW(manager.ReadDatabase(Path(dir.Path()), 6), Platform::FileError);  // a folder
  // The name up to the NUL is that of the existing file. If the path were cut at the NUL, that
  // file would be opened and its match added, so the call has to raise an error instead.
  EXPECT_THROW(manager.ReadDatabase(Path(dir.Path() / "dscore.dat") + std::u16string(1, u'\0') + u"x", 6),
               Platform::FileError);
  EXPECT_EQ(manager.Matches.size(), 1u);
}

// The constructor ends the process: run it in a child whose console output
// goes where the death test looks, with no key to wait for.
#ifndef _WIN32
void ConstructWithConsoleOnStderr(const std::u16string& path) {
  // Text still buffered for standard output would otherwise be written after the switch and mix
  // with the output that the test matches.
  std::fflush(stdout);
  const int null = open("/dev/null", O_RDONLY);
  // With /dev/null as input a read meets the end of the file at once, so the child cannot hang
  // waiting for a key.
  dup2(null, STDIN_FILENO);
  // Death tests match what the child writes to standard error, so its standard output is sent
  // there.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  StatisticsManager manager(path);
  // Reached only if the constructor returns. The extra line and exit code 3 both make the test
  // fail, so this cannot be taken for the expected exit with 0.
  std::fputs("constructor returned\n", stderr);
  std::exit(3);
}

#endif

TEST(DatabaseFailureDeathTest, MissingFileEndsTheProcessWithCodeZero) {
#ifdef _WIN32
  GTEST_SKIP() << "The child's console is moved onto the error stream with POSIX descriptors";
#else
  // In this style the child starts the test program afresh and runs just this test, instead of
  // going on from a fork of the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestSupport::TempDir dir;
  // The pattern is anchored at both ends, so the status line must be all that the child writes.
  // The second check, for a path that is a folder, looks just for the message.
  EXPECT_EXIT(ConstructWithConsoleOnStderr(Path(dir.Path() / "Client" / "dscore.dat")), testing::ExitedWithCode(0),
              "^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\| Can't process gameplay history! Press any key exit!\r\n$");
  EXPECT_EXIT(ConstructWithConsoleOnStderr(Path(dir.Path())), testing::ExitedWithCode(0),
              "Can't process gameplay history! Press any key exit!");
#endif
}

// No version is passed, so the constructor has to choose 6 itself. Read as version 5, the star
// flag would come back true, and the second match would start one byte early.
TEST(StatisticsManagerConstructor, ReadsVersion6AndReturns) {
  TestSupport::TempDir dir;
  DscoreMatch m = KeptMatch();
  m.IsValidForStar = false;
  const auto path = dir.Write("dscore.dat", BuildDscore(MakeDscore(6, {m, KeptMatch(5)})));
  StatisticsManager manager(Path(path));
  ASSERT_EQ(manager.Matches.size(), 2u);
  EXPECT_FALSE(manager.Matches[0].IsValidForStar);
  EXPECT_EQ(manager.Matches[1].LengthInSeconds, 5);
}

}  // namespace
