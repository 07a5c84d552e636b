// The sample-database writer in tools/ must lay files out exactly as the
// reader expects: its output is compared with the test builder's and read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/statistics_manager.h"
#include "platform/datetime.h"
#include "platform/utf.h"
#include "support/dscore_builder.h"
#include "support/temp_dir.h"

namespace {

using TestSupport::BuildDscore;
using TestSupport::Dscore;
using TestSupport::DscoreMatch;
using TestSupport::DscorePlayer;
using TestSupport::TempDir;

// Runs the writer with the arguments (and the description, when given, as its
// input file) and returns what it wrote.
std::string RunWriter(const TempDir& dir, const std::string& args, const std::string& description = "") {
  // Single quotes keep each path one shell word even when a folder name holds spaces. The macro is
  // a string literal, so it joins the text on both sides at compile time.
  std::string command = "python3 '" QUORVIK_SOURCE_DIR "/tools/make_dscore.py' ";
  // With no description the writer gets no input file and works from its arguments alone, as the
  // --generate tests need.
  if (!description.empty()) command += "'" + dir.Write("description.json", description).string() + "' ";
  const std::string out = (dir.Path() / "out.dat").string();
  command += args + " -o '" + out + "'";
  // std::system returns a wait status here, not the exit code, so the code has to be taken out
  // with the wait macros.
  const int status = std::system(command.c_str());
  // A gtest ASSERT needs a function that returns void, so a failed run is noted here and the
  // function goes on to read the output file.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return dir.Read("out.dat");
}

class WriterMatchesBuilder : public testing::TestWithParam<int> {};

// The same two matches are stated twice, once as JSON for the writer and once as builder structs,
// and the two files must agree byte for byte. Versions below 0 and above 6 take part too, so both
// sides must treat out-of-range versions alike.
TEST_P(WriterMatchesBuilder, EveryFieldInEveryVersion) {
  const int version = GetParam();
  const std::string description = R"({
    "version": )" + std::to_string(version) +
                                  R"(, "header": 4294967295, "trailing": "abcd",
    "matches": [
      {"LengthInSeconds": -7, "GameVersion": "1.0\u00e9", "DateAndTime": "0x8000000000000001",
       "SawCompletion": true, "AverageFPS": 61, "MapName": "Map\u00e9\ud800", "GameMode": "Mode",
       "GameID": 2147483647, "IsValidForStar": false,
       "Players": [
         {"Name": "Me", "Economy": 200, "IsAI": false, "IsLocalPlayer": true, "Kills": 25,
          "Losses": -1, "SawEnd": true, "Score": 900, "Side": 255, "Team": 4, "Color": 6,
          "WasSpectator": true, "Won": true, "AILevel": 2},
         {"Name": {"hex": "41000000420000d8"}, "IsAI": true}
       ]},
      {"PlayerCount": 3}
    ]})";
  DscorePlayer me;
  me.Name = u"Me";
  me.Economy = 200;
  me.IsLocalPlayer = true;
  me.Kills = 25;
  me.Losses = -1;
  me.SawEnd = true;
  me.Score = 900;
  me.Side = 255;
  me.Team = 4;
  me.Color = 6;
  me.WasSpectator = true;
  me.Won = true;
  me.AILevel = 2;
  DscorePlayer ai;
  // The length 8 is needed because the bytes contain NULs. Taken in pairs, low byte first, they
  // are the units A, NUL, B and 0xD800, the same as the hex form in the description.
  ai.NameBytes = std::string("A\0\0\0B\0\0\xD8", 8);
  ai.IsAI = true;
  DscoreMatch first;
  first.LengthInSeconds = -7;
  first.GameVersion = "1.0\xE9";
  first.DateAndTime = 0x8000000000000001;
  first.SawCompletion = true;
  first.AverageFPS = 61;
  first.MapName = u"Map\u00E9\xD800";
  first.GameMode = u"Mode";
  first.GameID = 2147483647;
  first.IsValidForStar = false;
  first.Players = {me, ai};
  // The description gives this match nothing but a PlayerCount. The empty texts here state what
  // the writer must put for omitted ones, and the count of 3 stands beside an empty player list.
  DscoreMatch second;
  second.GameVersion = "";
  second.MapName = u"";
  second.GameMode = u"";
  second.PlayerCount = 3;
  Dscore d = TestSupport::MakeDscore(version, {first, second});
  d.Header = 0xFFFFFFFF;
  d.Trailing = "\xAB\xCD";
  TempDir dir;
  EXPECT_EQ(RunWriter(dir, "", description), BuildDscore(d));
}

INSTANTIATE_TEST_SUITE_P(Versions, WriterMatchesBuilder, testing::Values(-1, 0, 1, 2, 3, 4, 5, 6, 9),
                         [](const auto& test) {
                           // gtest test names may hold letters, digits and underscores but no
                           // minus sign, so -1 becomes "minus1".
                           return test.param < 0 ? "minus" + std::to_string(-test.param)
                                                 : "v" + std::to_string(test.param);
                         });

struct DateFormCase {
  const char* name;
  const char* json;
  uint64_t raw;
};

class WriterDateForms : public testing::TestWithParam<DateFormCase> {};

// The date is the one field given, so the eight bytes at its place show how the writer turned that
// JSON form into the stored value.
TEST_P(WriterDateForms, WritesTheRawValue) {
  TempDir dir;
  const std::string bytes =
      RunWriter(dir, "", std::string(R"({"matches": [{"DateAndTime": )") + GetParam().json + "}]}");
  // The date starts 12 bytes into the first record, after the 8-byte header, and ends at 8 + 20.
  // Stopping here keeps the loop below inside the string.
  ASSERT_GE(bytes.size(), 8u + 20u);
  uint64_t raw = 0;
  // The value is stored low byte first, so the loop starts from the highest byte. Without the cast
  // to uint8_t a byte of 0x80 or more could be sign-extended and spoil the upper bits.
  for (int i = 7; i >= 0; --i) raw = (raw << 8) | static_cast<uint8_t>(bytes[8 + 12 + static_cast<size_t>(i)]);
  EXPECT_EQ(raw, GetParam().raw);
}

uint64_t TicksOf(int y, int mo, int d, int h, int mi) {
  int64_t t = 0;
  Platform::FromCivil({y, mo, d, h, mi, 0, 0}, t);
  return static_cast<uint64_t>(t);
}

const uint64_t kSummer = TicksOf(2024, 7, 31, 13, 5);
constexpr uint64_t kHour = Platform::TicksPerHour;

// The top two bits hold the kind: bit 62 for UTC, bit 63 for local, both for local-dst. A local
// time is stored as UTC, so 13:05 at +08:00 is kept as 05:05. In year1_wraps, 0 minus one hour
// becomes 2^62 - kHour in the low 62 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterDateForms,
    testing::Values(DateFormCase{"raw", "5", 5}, DateFormCase{"hex", R"("0xC000000000000000")", 0xC000000000000000},
                    DateFormCase{"date_default_kind", R"({"date": "2024-07-31 13:05:00"})", kSummer},
                    DateFormCase{"date_utc_t", R"({"date": "2024-07-31T13:05:00.0000001", "kind": "utc"})",
                                 (uint64_t{1} << 62) | (kSummer + 1)},
                    DateFormCase{"date_local_offset",
                                 R"({"date": "2024-07-31 13:05:00", "kind": "local", "offset": "+08:00"})",
                                 (uint64_t{1} << 63) | (kSummer - 8 * kHour)},
                    DateFormCase{"ticks_local_dst", R"({"ticks": 7, "kind": "local-dst"})", (uint64_t{3} << 62) | 7},
                    // A wall time at year 1 east of UTC lies before year 1 in UTC: it wraps.
                    DateFormCase{"year1_wraps", R"({"date": "0001-01-01", "kind": "local", "offset": "+01:00"})",
                                 (uint64_t{1} << 63) | ((uint64_t{1} << 62) - kHour)},
                    DateFormCase{"max", R"({"date": "9999-12-31 23:59:59.9999999"})", 3'155'378'975'999'999'999}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WriterGenerate, SameSeedSameFileAndTheReaderReadsEveryRecord) {
  TempDir dir;
  const std::string a = RunWriter(dir, "--generate 40 --players 8 --seed 3 --local-name Hero");
  const std::string b = RunWriter(dir, "--generate 40 --players 8 --seed 3 --local-name Hero");
  // Each run writes the same out.dat, so the manager below reads the file of this last run, with
  // seed 4.
  const std::string other = RunWriter(dir, "--generate 40 --players 8 --seed 4 --local-name Hero");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  // 8 bytes of header and 40 records of 223 + 8 * 57 = 679 bytes make 27168.
  EXPECT_EQ(a.size(), 8u + 40u * (223u + 8u * 57u));

  Quorvik::StatisticsManager manager(Platform::Utf8ToUtf16((dir.Path() / "out.dat").string()));
  // Most matches have the local human; some do not and are dropped.
  EXPECT_GT(manager.Matches.size(), 20u);
  EXPECT_LT(manager.Matches.size(), 40u);
  for (const auto& m : manager.Matches) {
    ASSERT_EQ(m.Players.size(), 8u);
    EXPECT_EQ(m.Players[0].Name, u"Hero");
    EXPECT_TRUE(m.Players[0].IsLocalPlayer);
  }
}

// Version 2 has records of 154 bytes and players of 53, so the full file is 8 + 5 * 260 = 1308
// bytes. The cut at 100 falls inside the first record.
TEST(WriterGenerate, OlderVersionAndTruncation) {
  TempDir dir;
  const std::string full = RunWriter(dir, "--generate 5 --players 2 --version 2");
  EXPECT_EQ(full.size(), 8u + 5u * (154u + 2u * 53u));
  EXPECT_EQ(RunWriter(dir, "--generate 5 --players 2 --version 2 --truncate 100"), full.substr(0, 100));
}

// The four inputs are a Side one above a byte, nine characters for the eight-byte version, 17
// units for the 16-unit name, and an unknown key. The exit code must be exactly 1, so a shell that
// finds no python3 and returns 127 does not pass.
TEST(WriterErrors, RejectsValuesThatDoNotFit) {
  TempDir dir;
  for (const char* bad :
       {R"({"matches": [{"Players": [{"Side": 256}]}]})", R"({"matches": [{"GameVersion": "123456789"}]})",
        R"({"matches": [{"Players": [{"Name": "12345678901234567"}]}]})", R"({"matches": [{"Colour": 1}]})"}) {
    SCOPED_TRACE(bad);
    const std::string command = "python3 '" QUORVIK_SOURCE_DIR "/tools/make_dscore.py' '" +
                                dir.Write("bad.json", bad).string() + "' -o /dev/null 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  }
}

}  // namespace
