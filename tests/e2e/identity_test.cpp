// The machine identity and the game settings as a player meets them: an
// executable in a game folder beside spawn.ini, started from another working
// directory, running the stand-in wmic and whoami through the real command
// interpreter.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "app/helper.h"
#include "platform/utf.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Quorvik::Helper;
using TestSupport::ProcessResult;

// Environment variables set for the child, over the test's own.
using EnvChanges = std::map<std::string, std::string>;

const std::string kStandins = QUORVIK_SOURCE_DIR "/tools/standin";

// What the stand-ins give when nothing is overridden, joined.
const std::u16string kDefaultProcessor = u"BFEBFBFF000906EA";
const std::u16string kDefaultBaseboard = u"QV7H2K9L3M";
// The leading blank belongs to the text: the user part runs from the first blank of the whoami
// line up to, but not including, its last hyphen.
const std::u16string kDefaultUser = u" S-1-5-21-3623811015-3361044348-30300820";
const std::u16string kDefaultText = kDefaultProcessor + kDefaultBaseboard + kDefaultUser;
// One line for each command, in the order the identity runs them. The log is compared as a whole,
// so a repeated or reordered call fails too.
const std::string kAllCalls = "wmic cpu get processorid\nwmic baseboard get serialnumber\nwhoami /user\n";

// Uses the program's own hash so that tests can state the text that goes into it. Six digits is
// what a successful identity shows, as in 3863a2 from 3863a2b7.
std::string IdentityOf(const std::u16string& identityText) {
  return Platform::Utf16ToUtf8(Helper::CalculateSHA1ForString(identityText).substr(0, 6));
}

// The identity's own end: a status line, a plain line, exit code 0.
bool IsIdentityFailure(const ProcessResult& r) {
  const std::string& out = r.Stdout;
  if (r.ExitCode != 0 || out.size() < 8) return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (out[i] < '0' || out[i] > '9') return false;
  }
  return out.substr(8) == " | Can't Read ZuZED!\r\nPress Any Key Exit.\r\n";
}

// A game folder holding a copy of the probe executable, and a working
// directory elsewhere.
class GameFolder : public testing::Test {
 protected:
  // The probe is copied because it looks for spawn.ini beside its own executable. No spawn.ini is
  // written here, so a test that does not call WriteSpawnIni runs with the file missing.
  void SetUp() override {
    fs::create_directories(game_);
    fs::create_directories(elsewhere_);
    fs::copy_file(QUORVIK_BINARY_DIR "/tools/identity_probe", probe_);
  }

  void WriteSpawnIni(const std::string& text) { dir_.Write("game/spawn.ini", text); }

  // env is a copy, so the entries added below do not reach the caller's map. PATH and the log name
  // are set here and win over the same names in env.
  ProcessResult Probe(const std::vector<std::string>& args, EnvChanges env = {}, bool standins = true) {
    const char* path = std::getenv("PATH");
    const std::string systemPath = path ? path : "/usr/bin:/bin";
    env["PATH"] = standins ? kStandins + ":" + systemPath : systemPath;
    env["QUORVIK_STANDIN_LOG"] = (dir_.Path() / "calls.log").string();
    TestSupport::ProcessOptions options;
    options.Args = {probe_.string()};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    // Drops each inherited entry that env replaces, so the child does not get the old and the new
    // value of a name together. The entry PATH=/usr/bin, for example, is cut at its equals sign to
    // PATH, found in env and left out; the new value follows in the next loop.
    for (const std::string& entry : TestSupport::CurrentEnvironment()) {
      if (!env.count(entry.substr(0, entry.find('=')))) options.Environment.push_back(entry);
    }
    for (const auto& [name, value] : env) options.Environment.push_back(name + "=" + value);
    options.WorkingDirectory = elsewhere_;
    return TestSupport::RunProcess(options);
  }

  std::string Calls() const { return dir_.Read("calls.log"); }

  // Must stay the first member: the paths below are built from it in order of declaration, and
  // probe_ in turn needs game_.
  TestSupport::TempDir dir_;
  fs::path game_ = dir_.Path() / "game";
  fs::path elsewhere_ = dir_.Path() / "elsewhere";
  fs::path probe_ = game_ / "identity_probe";
};

TEST_F(GameFolder, BasePathIsTheExecutablesFolderNotTheWorkingDirectory) {
  const ProcessResult r = Probe({"base-path"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "base-path=[" + fs::canonical(game_).string() + "/]\r\n");
}

TEST_F(GameFolder, WithoutTheStandInsTheIdentityFails) {
  WriteSpawnIni("[Settings]\r\nName=Player\r\n");
  const ProcessResult r = Probe({"online-id"}, {}, false);
  EXPECT_TRUE(IsIdentityFailure(r)) << r.Stdout;
}

TEST_F(GameFolder, TheStandInsDefaultsGiveTheirKnownIdentity) {
  // The SHA-1 of the joined default texts begins 3863a2b7.
  WriteSpawnIni("[Settings]\r\nName=Player\r\nLocalGame=\r\n");
  const ProcessResult r = Probe({"online-id"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "online-id=[3863a2]\r\n");
}

// The cutting of the three commands' outputs is a table in
// tests/app/identity_test.cpp; these rows prove the real interpreter runs
// the real commands' stand-ins and their outputs reach the cutting.
struct CutCase {
  // One set of command outputs and what must come of it. identityText is the text expected to be
  // hashed, after cutting and joining; calls is the full log, which is shorter when the first
  // command already fails.
  const char* name;
  EnvChanges env;
  std::optional<std::u16string> identityText;  // none: the identity fails
  std::string calls = kAllCalls;
  friend std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }
};

class IdentityCommands : public GameFolder, public testing::WithParamInterface<CutCase> {};

TEST_P(IdentityCommands, TakesThePiecesAndCutsOfTheCommandsOutputs) {
  WriteSpawnIni("[Settings]\r\nName=Player\r\nLocalGame=\r\n");
  const CutCase& c = GetParam();
  const ProcessResult r = Probe({"online-id"}, c.env);
  if (c.identityText) {
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "online-id=[" + IdentityOf(*c.identityText) + "]\r\n");
  } else {
    EXPECT_TRUE(IsIdentityFailure(r)) << r.Stdout;
  }
  EXPECT_EQ(Calls(), c.calls);
}

const std::string kProcessorOnly = "wmic cpu get processorid\n";

INSTANTIATE_TEST_SUITE_P(Cases, IdentityCommands,
                         testing::Values(CutCase{"non_ascii_hashes_as_question_mark",
                                                 {{"QUORVIK_STANDIN_PROCESSORID", "\u00FC1\u4E2D"}},
                                                 u"\u00E91\u00E9" + kDefaultBaseboard + kDefaultUser},
                                         CutCase{"two_pieces_fail",
                                                 {{"QUORVIK_STANDIN_WMIC_OUTPUT", "head\r\nVAL"}},
                                                 std::nullopt,
                                                 kProcessorOnly},
                                         CutCase{"user_from_first_blank_to_last_hyphen",
                                                 {{"QUORVIK_STANDIN_USERLINE", "ab cd-ef-gh"}},
                                                 kDefaultProcessor + kDefaultBaseboard + u" cd-ef"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The length of the LocalGame value shortens the hash text.
struct LocalGameCase {
  const char* name;
  std::string spawnIni;
  bool succeeds;
  friend std::ostream& operator<<(std::ostream& os, const LocalGameCase& c) { return os << c.name; }
};

class IdentityLocalGame : public GameFolder, public testing::WithParamInterface<LocalGameCase> {};

// The hash text keeps 8 minus the length of LocalGame digits, and the identity takes the first
// six. Length 2 leaves exactly six; length 3 leaves five, too few, and the identity fails.
TEST_P(IdentityLocalGame, SucceedsOnlyForLengthsUpToTwo) {
  WriteSpawnIni(GetParam().spawnIni);
  const ProcessResult r = Probe({"online-id"});
  if (GetParam().succeeds) {
    // Whatever the value, an identity that succeeds is the same.
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "online-id=[" + IdentityOf(kDefaultText) + "]\r\n");
  } else {
    EXPECT_TRUE(IsIdentityFailure(r)) << r.Stdout;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityLocalGame,
    testing::Values(LocalGameCase{"no_section", "[Other]\r\nLocalGame=abcdef\r\n", true},
                    LocalGameCase{"no_setting", "[Settings]\r\nName=Player\r\n", true},
                    LocalGameCase{"empty", "[Settings]\r\nLocalGame=\r\n", true},
                    LocalGameCase{"one", "[Settings]\r\nLocalGame=a\r\n", true},
                    LocalGameCase{"two", "[Settings]\r\nLocalGame=ab\r\n", true},
                    LocalGameCase{"two_quoted", "[Settings]\r\nLocalGame=\"ab\"\r\n", true},
                    LocalGameCase{"surrogate_pair_counts_two", "[Settings]\r\nLocalGame=\xF0\x9F\x98\x80\r\n", true},
                    LocalGameCase{"three", "[Settings]\r\nLocalGame=abc\r\n", false},
                    LocalGameCase{"three_quoted", "[Settings]\r\nLocalGame=\"abc\"\r\n", false},
                    LocalGameCase{"surrogate_pair_and_one", "[Settings]\r\nLocalGame=\xF0\x9F\x98\x80x\r\n", false},
                    LocalGameCase{"names_in_other_case", "[SETTINGS]\r\nlocalgame=abc\r\n", false},
                    LocalGameCase{"seven", "[Settings]\r\nLocalGame=abcdefg\r\n", false},
                    LocalGameCase{"eight", "[Settings]\r\nLocalGame=abcdefgh\r\n", false},
                    LocalGameCase{"nine", "[Settings]\r\nLocalGame=abcdefghi\r\n", false},
                    LocalGameCase{"twenty", "[Settings]\r\nLocalGame=abcdefghijklmnopqrst\r\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(GameFolder, AMissingSpawnIniEndsTheIdentityAfterTheCommands) {
  const ProcessResult r = Probe({"online-id"});
  EXPECT_TRUE(IsIdentityFailure(r)) << r.Stdout;
  // All three calls are logged although the file is missing, so a change that reads spawn.ini
  // first and stops there would break this test.
  EXPECT_EQ(Calls(), kAllCalls);
}

struct SetIdCase {
  const char* name;
  std::string localGame;
  // The whole result when exitCode is 0, otherwise just the beginning of the error line.
  std::string output;
  int exitCode;
  friend std::ostream& operator<<(std::ostream& os, const SetIdCase& c) { return os << c.name; }
};

class SetIdLength : public GameFolder, public testing::WithParamInterface<SetIdCase> {};

// The SHA-1 of abc begins a9993e36. A LocalGame of length 3 keeps 8 - 3 = 5 digits, a9993.
TEST_P(SetIdLength, KeepsEightMinusTheLengthOfTheHashText) {
  WriteSpawnIni("[Settings]\r\nLocalGame=" + GetParam().localGame + "\r\n");
  const ProcessResult r = Probe({"set-id", "abc"});
  EXPECT_EQ(r.ExitCode, GetParam().exitCode);
  if (GetParam().exitCode == 0) {
    EXPECT_EQ(r.Stdout, "set-id=[" + GetParam().output + "]\r\n");
  } else {
    EXPECT_EQ(r.Stdout.rfind(GetParam().output, 0), 0u) << r.Stdout;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetIdLength,
                         testing::Values(SetIdCase{"zero", "", "a9993e36", 0}, SetIdCase{"one", "x", "a9993e3", 0},
                                         SetIdCase{"two", "xy", "a9993e", 0}, SetIdCase{"three", "xyz", "a9993", 0},
                                         SetIdCase{"eight", "12345678", "", 0},
                                         SetIdCase{"nine", "123456789", "out-of-range: ", 2}),
                         [](const auto& test) { return std::string(test.param.name); });

struct NameCase {
  const char* name;
  std::string spawnIni;
  std::string playerName;
  friend std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }
};

class PlayerName : public GameFolder, public testing::WithParamInterface<NameCase> {};

TEST_P(PlayerName, IsTheNameSettingOfSectionSettings) {
  WriteSpawnIni(GetParam().spawnIni);
  const ProcessResult r = Probe({"player-name"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "player-name=[" + GetParam().playerName + "]\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerName,
    testing::Values(NameCase{"plain", "[Settings]\r\nName=Player One\r\nLocalGame=ab\r\n", "Player One"},
                    NameCase{"names_in_other_case", "[settings]\r\nNAME=Player\r\n", "Player"},
                    NameCase{"quoted", "[Settings]\r\nName=\"Player\"\r\n", "Player"},
                    NameCase{"non_ascii", "[Settings]\r\nName=N\xC3\xA4me\xE4\xB8\xAD\r\n", "N\xC3\xA4me\xE4\xB8\xAD"},
                    NameCase{"first_section_wins", "[Settings]\r\nName=A\r\n[Settings]\r\nName=B\r\n", "A"},
                    NameCase{"no_section", "[Other]\r\nName=Player\r\n", ""},
                    NameCase{"no_setting", "[Settings]\r\nLocalGame=\r\n", ""}, NameCase{"empty_file", "", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(GameFolder, PlayerNameIgnoresTheSpawnIniOfTheWorkingDirectory) {
  WriteSpawnIni("[Settings]\r\nName=Beside\r\n");
  // The two files hold different names, so the output tells which one was read.
  dir_.Write("elsewhere/spawn.ini", "[Settings]\r\nName=Elsewhere\r\n");
  EXPECT_EQ(Probe({"player-name"}).Stdout, "player-name=[Beside]\r\n");
}

TEST_F(GameFolder, PlayerNamePassesTheReadersErrorsToTheCaller) {
  WriteSpawnIni("[Settings]\r\njunk line\r\n");
  ProcessResult r = Probe({"player-name"});
  EXPECT_EQ(r.ExitCode, 2);
  // The number is that of the junk line, counted from 1; the rest of the message is left open.
  EXPECT_EQ(r.Stdout.rfind("ini: Line 2: ", 0), 0u) << r.Stdout;

  WriteSpawnIni("[Settings]\r\nName={a,b}\r\n");
  r = Probe({"player-name"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout.rfind("ini: ", 0), 0u) << r.Stdout;
}

// The same file makes player-name exit with code 2; the identity instead handles the error itself
// and ends with its own lines and code 0.
TEST_F(GameFolder, AMalformedSpawnIniEndsTheIdentity) {
  WriteSpawnIni("[Settings]\r\njunk line\r\n");
  const ProcessResult r = Probe({"online-id"});
  EXPECT_TRUE(IsIdentityFailure(r)) << r.Stdout;
}

TEST_F(GameFolder, AMissingSpawnIniRaisesFileNotFoundToTheCaller) {
  dir_.Write("elsewhere/spawn.ini", "[Settings]\r\nName=Elsewhere\r\n");
  const ProcessResult r = Probe({"player-name"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout, "file-not-found: Configuration file not found.\r\n");
}

}  // namespace
