// Files that are not what the program expects, planted in the game folder or
// at the lock file's name, end to end: a FIFO, a device, a link where a
// temporary file goes, a leftover of a killed run, a folder that refuses new
// files. Each must end the run at once with its ordinary message, never hang
// it or make it write through a link. The time-outs only detect a hang.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "support/game_folder.h"
#include "support/process.h"
#include "support/ranking_server.h"

namespace {

using namespace std::chrono_literals;
using TestSupport::ExpectLines;
using TestSupport::GameFolder;
using TestSupport::KeptMatch;
using TestSupport::KeptMatches;
using TestSupport::kRunEnd;
using TestSupport::Lines;
using TestSupport::NicknameLines;
using TestSupport::RankingServer;
using TestSupport::RunResult;
using TestSupport::TempDir;
using TestSupport::UploadedGameIds;
using TestSupport::operator+;

namespace fs = std::filesystem;

const Lines kChecking = {"[t] Checking update..."};

// The whole run over three kept matches from the given start.
Lines WholeRun(size_t start) {
  Lines upload = start < 3 ? Lines{"[t] Uploading datas(1/1)", "[t] Upload Success!"} : Lines{};
  return kChecking + Lines{"[t] Gameplay history loaded."} + NicknameLines(start, 3) + upload + kRunEnd;
}

std::string Quoted(const fs::path& p) {
  std::string out;
  for (char c : p.string()) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

void MakeFifo(const fs::path& p) {
  fs::create_directories(p.parent_path());
  fs::remove(p);
  ASSERT_EQ(mkfifo(p.c_str(), 0666), 0) << p;
}

void MakeLink(const fs::path& p, const fs::path& target) {
  fs::create_directories(p.parent_path());
  fs::remove(p);
  fs::create_symlink(target, p);
}

struct PlantCase {
  const char* Name;
  std::optional<std::string> Progress;  // uploadcfg.dat before the run; none: missing
  // Plants the file; the second folder is outside the game folder.
  std::function<void(GameFolder&, const TempDir&)> Plant;
  // The expected console, given the game folder.
  std::function<Lines(const GameFolder&)> Expected;
  std::optional<std::string> ProgressAfter;
  int UploadsFrom;  // the first uploaded GameID; 0: nothing uploaded
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.Name; }

class PlantedFile : public ::testing::TestWithParam<PlantCase> {
 protected:
  RankingServer server_;
  GameFolder folder_{server_.BaseUrl()};
  TempDir outside_;
};

TEST_P(PlantedFile, EndsAtOnceWithItsMessage) {
  const PlantCase& c = GetParam();
  folder_.PrepareUploadRun(KeptMatches(3));
  if (c.Progress) folder_.WriteProgress(*c.Progress);
  c.Plant(folder_, outside_);
  const RunResult r = folder_.Run();
  ASSERT_FALSE(r.TimedOut) << "the run hangs";
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines, c.Expected(folder_));
  EXPECT_EQ(folder_.Progress(), c.ProgressAfter);
  const auto uploads = UploadedGameIds(server_.RequestsTo("/ZoREzuzov/Upload"));
  if (c.UploadsFrom == 0) {
    EXPECT_TRUE(uploads.empty());
  } else {
    std::vector<int> ids;
    for (int id = c.UploadsFrom; id <= 3; ++id) ids.push_back(id);
    EXPECT_EQ(uploads, std::vector<std::vector<int>>{ids});
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_.Path() / "uploadcfg.dat.tmp"))) << "a temporary file is left";
}

Lines DatabaseFails(const GameFolder&) {
  return kChecking + Lines{"[t] Can't process gameplay history! Press any key exit!"};
}

Lines SpawnIniMissing(const GameFolder&) {
  return kChecking + Lines{"[t] Can't read the player name from spawn.ini: Configuration file not found."} + kRunEnd;
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedFile,
    ::testing::Values(
        PlantCase{"FifoAtTheLockFile", std::nullopt, [](GameFolder& f, const TempDir&) { MakeFifo(f.LockFile()); },
                  [](const GameFolder& f) {
                    return Lines{"re:\\[t\\] Can't check for another running upload program: Not a lock file '" +
                                 Quoted(f.LockFile()) + "': Invalid argument"} +
                           kRunEnd;
                  },
                  std::nullopt, 0},
        PlantCase{"FifoAsDatabase", "0\r\n",
                  [](GameFolder& f, const TempDir&) { MakeFifo(f.Path() / "Client/dscore.dat"); }, DatabaseFails,
                  "0\r\n", 0},
        PlantCase{"EndlessDeviceAsDatabase", "0\r\n",
                  [](GameFolder& f, const TempDir&) { MakeLink(f.Path() / "Client/dscore.dat", "/dev/urandom"); },
                  DatabaseFails, "0\r\n", 0},
        PlantCase{"FifoAsSpawnIni", "0\r\n", [](GameFolder& f, const TempDir&) { MakeFifo(f.Path() / "spawn.ini"); },
                  SpawnIniMissing, "0\r\n", 0},
        PlantCase{"EndlessDeviceAsSpawnIni", "0\r\n",
                  [](GameFolder& f, const TempDir&) { MakeLink(f.Path() / "spawn.ini", "/dev/zero"); }, SpawnIniMissing,
                  "0\r\n", 0},
        // A file whose every read fails: the message names it.
        PlantCase{"SpawnIniThatCannotBeRead", "0\r\n",
                  [](GameFolder& f, const TempDir&) { MakeLink(f.Path() / "spawn.ini", "/proc/self/mem"); },
                  [](const GameFolder& f) {
                    return kChecking +
                           Lines{"[t] Can't read the player name from spawn.ini: Cannot read '" +
                                 (f.Path() / "spawn.ini").string() + "': Input/output error"} +
                           kRunEnd;
                  },
                  "0\r\n", 0},
        // No regular file is no progress file: it is made anew.
        PlantCase{"FifoAsProgressFile", std::nullopt,
                  [](GameFolder& f, const TempDir&) { MakeFifo(f.Path() / "uploadcfg.dat"); },
                  [](const GameFolder&) { return WholeRun(0); }, "3", 1},
        PlantCase{"EndlessDeviceAsProgressFile", std::nullopt,
                  [](GameFolder& f, const TempDir&) { MakeLink(f.Path() / "uploadcfg.dat", "/dev/zero"); },
                  [](const GameFolder&) { return WholeRun(0); }, "3", 1},
        PlantCase{"LinkAtTheTemporaryName", "1",
                  [](GameFolder& f, const TempDir& outside) {
                    MakeLink(f.Path() / "uploadcfg.dat.tmp", outside.Write("precious", "keep me"));
                  },
                  [](const GameFolder&) { return WholeRun(1); }, "3", 2},
        PlantCase{"LeftoverOfAKilledRun", "2", [](GameFolder& f, const TempDir&) { f.Write("uploadcfg.dat.tmp", "1"); },
                  [](const GameFolder&) { return WholeRun(2); }, "3", 3}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PlantedLink, TargetOfALinkAtTheTemporaryNameIsUntouched) {
  RankingServer server;
  GameFolder folder(server.BaseUrl());
  TempDir outside;
  folder.PrepareUploadRun({KeptMatch(1)});
  folder.WriteProgress("0\r\n");
  const fs::path target = outside.Write("precious", "keep me");
  MakeLink(folder.Path() / "uploadcfg.dat.tmp", target);
  const RunResult r = folder.Run();
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(outside.Read("precious"), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder.Path() / "uploadcfg.dat")) << "the progress file became the planted link";
  EXPECT_EQ(folder.Progress(), "1");
}

// ---------------------------------------------------------------------------
// A game folder that takes no new file, with a progress file that can be
// written: the number is kept by rewriting the file in place. Root passes
// every permission test, so as root the program runs as "nobody".

class ReadOnlyFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to run as";
      user_ = std::make_pair(nobody->pw_uid, nobody->pw_gid);
    }
  }
  void TearDown() override { fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add); }

  RunResult Run() const { return user_ ? folder_.RunAs(user_->first, user_->second) : folder_.Run(); }

  // Made writable by everyone, so whoever runs the program may write it.
  void Shared(const std::string& relative, const std::string& bytes) {
    folder_.Write(relative, bytes);
    fs::permissions(folder_.Path() / relative, fs::perms(0666));
  }

  RankingServer server_;
  GameFolder folder_{server_.BaseUrl()};
  std::optional<std::pair<uid_t, gid_t>> user_;
};

TEST_F(ReadOnlyFolder, ProgressIsKeptByRewritingTheFileInPlace) {
  folder_.PrepareUploadRun(KeptMatches(3));
  Shared("uploadcfg.dat", "0\r\n");
  Shared("standin.log", "");
  Shared(folder_.LockFile().filename().string(), "");
  fs::permissions(folder_.Path(), fs::perms(0555));

  const RunResult first = Run();
  ASSERT_FALSE(first.TimedOut);
  EXPECT_EQ(first.ExitCode, 0);
  ExpectLines(first.Lines, WholeRun(0));
  // One write over the old length: no tail of the old text is left.
  EXPECT_EQ(folder_.Progress(), "3  ");

  const RunResult second = Run();
  ExpectLines(second.Lines, WholeRun(3));
  EXPECT_EQ(UploadedGameIds(server_.RequestsTo("/ZoREzuzov/Upload")), (std::vector<std::vector<int>>{{1, 2, 3}}))
      << "the second run sends nothing again";
  EXPECT_EQ(folder_.Progress(), "3  ");
}

TEST_F(ReadOnlyFolder, MissingProgressFileCannotBeCreated) {
  folder_.AddGameExecutable();
  Shared("standin.log", "");
  Shared(folder_.LockFile().filename().string(), "");
  fs::permissions(folder_.Path(), fs::perms(0555));
  const RunResult r = Run();
  ASSERT_FALSE(r.TimedOut);
  ExpectLines(r.Lines, kChecking +
                           Lines{"re:\\[t\\] Can't create the progress file uploadcfg.dat: Cannot create '" +
                                 Quoted(folder_.Path() / "uploadcfg.dat.tmp") + "': Permission denied"} +
                           kRunEnd);
  EXPECT_EQ(folder_.Progress(), std::nullopt);
}

// ---------------------------------------------------------------------------
// The terminal during the last key wait: whatever signal ends the program,
// the user's terminal gets its echo and line mode back.

struct SignalCase {
  const char* Name;
  int Signal;
  const char* Typed;  // sent as keys; none: sent with kill
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class KeyWaitSignal : public ::testing::TestWithParam<SignalCase> {};

bool InKeyWait(const termios& t) { return (t.c_lflag & (ECHO | ICANON)) == 0; }

TEST_P(KeyWaitSignal, TerminalIsGivenBack) {
  const SignalCase& c = GetParam();
  RankingServer server;
  GameFolder folder(server.BaseUrl());  // no gamemd.exe: the run ends at once and waits
  TestSupport::ProcessOptions o;
  o.Args = {folder.Executable().string()};
  o.Environment = folder.Environment();
  o.WorkingDirectory = folder.Path();
  TestSupport::PtyProcess child(o);
  ASSERT_TRUE(child.ReadUntil("Press any key exit!", 60s)) << child.Output();
  // The wait has begun once the terminal is without echo and line mode.
  termios t{};
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!(child.TerminalSettings(t) && InKeyWait(t)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(InKeyWait(t)) << "the key wait never began";

  if (c.Typed != nullptr) {
    child.Type(c.Typed);
  } else {
    kill(child.Pid(), c.Signal);
  }
  EXPECT_EQ(child.Wait(60s), -1);
  EXPECT_EQ(child.EndSignal(), c.Signal) << "the signal ends the program as it would";
  ASSERT_TRUE(child.TerminalSettings(t));
  EXPECT_EQ(t.c_lflag & ECHO, static_cast<tcflag_t>(ECHO));
  EXPECT_EQ(t.c_lflag & ICANON, static_cast<tcflag_t>(ICANON));
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyWaitSignal,
                         ::testing::Values(SignalCase{"CtrlC", SIGINT, "\x03"},
                                           SignalCase{"Terminate", SIGTERM, nullptr},
                                           SignalCase{"HangUp", SIGHUP, nullptr}),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
