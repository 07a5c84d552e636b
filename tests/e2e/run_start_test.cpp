// The run up to the database, end to end: the single-instance guard, the
// update check, the game folder, the progress file's creation, the player
// name and the identity. The executable runs in a temporary game folder
// against the stand-in ranking server.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "support/game_folder.h"
#include "support/process.h"
#include "support/ranking_server.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using TestSupport::ExpectLines;
using TestSupport::GameFolder;
using TestSupport::RankingServer;
using TestSupport::RunResult;

// The commands behind the identity, in the order they have to run. FolderTest compares the whole
// list with the recorded calls, so a missing, repeated or swapped command fails it.
const std::string kIdentityCalls[] = {"wmic cpu get processorid", "wmic baseboard get serialnumber", "whoami /user"};

class RunStart : public ::testing::Test {
 protected:
  RankingServer server_;
  GameFolder folder_{server_.BaseUrl()};
};

// ---------------------------------------------------------------------------
// Update check.

struct VersionCase {
  const char* Name;
  std::string Answer;
  // Picks the branch of the test: a passing answer lets the run go on to the player name, any
  // other ends it at the download page.
  bool Passes;
  std::string Shown;  // the trimmed answer as the console shows it
};

// Googletest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.Name; }

class RunStartVersionAnswer : public RunStart, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(RunStartVersionAnswer, PassesOrOpensTheDownloadPage) {
  const VersionCase& c = GetParam();
  server_.SetVersionAnswer({{"status", 200}, {"body", c.Answer}});
  folder_.AddGameExecutable();  // no spawn.ini: a passing check ends at the player name
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  if (c.Passes) {
    ExpectLines(r.Lines, {"[t] Checking update...",
                          "[t] Can't read the player name from spawn.ini: Configuration file not found.",
                          "Press any key exit!"});
    EXPECT_EQ(folder_.Progress(), "0\r\n");
    EXPECT_TRUE(folder_.StandInCalls().empty());
  } else {
    ExpectLines(r.Lines, {"[t] Checking update...", "[t] Have a new version: " + c.Shown,
                          "Press any key to open the browser download."});
    EXPECT_EQ(folder_.StandInCalls(),
              std::vector<std::string>{"explorer " + server_.BaseUrl() + "/ZoREzuzov/GetUploadProgram"});
    EXPECT_EQ(folder_.Progress(), std::nullopt) << "no file is created on the newer-version path";
  }
  EXPECT_EQ(server_.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunStartVersionAnswer,
    ::testing::Values(VersionCase{"Exact", "1.0.1.1-20240731", true, ""},
                      VersionCase{"LineFeedAfter", "1.0.1.1-20240731\n", true, ""},
                      VersionCase{"CarriageReturnsAfter", "1.0.1.1-20240731\r\r", true, ""},
                      VersionCase{"LineFeedThenCarriageReturnAfter", "1.0.1.1-20240731\n\r", true, ""},
                      VersionCase{"CarriageReturnLineFeedBefore", "\r\n1.0.1.1-20240731", true, ""},
                      VersionCase{"CarriageReturnLineFeedAfter", "1.0.1.1-20240731\r\n", false, "1.0.1.1-20240731?"},
                      VersionCase{"BlankBefore", " 1.0.1.1-20240731", false, " 1.0.1.1-20240731"},
                      VersionCase{"BlankAfter", "1.0.1.1-20240731 ", false, "1.0.1.1-20240731 "},
                      VersionCase{"Empty", "", false, ""},
                      VersionCase{"Newer", "1.0.2.0-20250101", false, "1.0.2.0-20250101"},
                      VersionCase{"ControlCharacters",
                                  "\x1b[2J\x1b]0;owned\x07"
                                  "2.0",
                                  false, "?[2J?]0;owned?2.0"}),
    [](const auto& test) { return std::string(test.param.Name); });

struct VersionFailureCase {
  const char* Name;
  json Answer;          // null: the server is not there at all
  // It is put into a larger expression, so literal parentheses, brackets, dots and question marks
  // need a backslash.
  std::string Message;  // a regular expression
};

void PrintTo(const VersionFailureCase& c, std::ostream* os) { *os << c.Name; }

// A loopback port that refuses connections for as long as this lives: it is
// bound but never listened on, so no other test's server can take it meanwhile.
class ClosedPort {
 public:
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback port to hold";
    }
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() {
    if (fd_ >= 0) close(fd_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

class RunStartVersionFailure : public RunStart, public ::testing::WithParamInterface<VersionFailureCase> {};

TEST_P(RunStartVersionFailure, EndsWithWhatFailed) {
  const VersionFailureCase& c = GetParam();
  std::unique_ptr<GameFolder> unreachable;
  std::unique_ptr<ClosedPort> closed;
  const GameFolder* folder = &folder_;
  if (c.Answer.is_null()) {
    closed = std::make_unique<ClosedPort>();
    unreachable = std::make_unique<GameFolder>("http://127.0.0.1:" + std::to_string(closed->Port()));
    folder = unreachable.get();
  } else {
    server_.SetVersionAnswer(c.Answer);
  }
  const RunResult r = folder->Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines,
              {"[t] Checking update...", "re:\\[t\\] Checking update failed: " + c.Message, "Press any key exit!"});
  EXPECT_EQ(folder->Progress(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RunStartVersionFailure,
    ::testing::Values(
        VersionFailureCase{"NotFound", {{"status", 404}}, "the server answered 404 \\(Not Found\\)"},
        VersionFailureCase{"OwnPhrase",
                           {{"status", 503}, {"reason", "Come back later"}},
                           "the server answered 503 \\(Come back later\\)"},
        VersionFailureCase{"Redirection", {{"status", 304}}, "the server answered 304 \\(Not Modified\\)"},
        VersionFailureCase{
            "HostilePhrase", {{"status", 500}, {"reason", "x\x1b[31my"}}, "the server answered 500 \\(x\\?\\[31my\\)"},
        VersionFailureCase{"UnknownCharset",
                           {{"status", 200}, {"content_type", "text/plain; charset=no-such"}},
                           "The character set 'no-such' named by the answer's content type is not supported\\."},
        VersionFailureCase{"NoAnswer", {{"drop", true}}, "Empty reply from server"},
        VersionFailureCase{"Unreachable", nullptr, ".*[Cc]ouldn't connect to server"}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---------------------------------------------------------------------------
// Single instance.

TEST_F(RunStart, SecondInstanceIsRefusedWhileTheFirstWaitsForItsKey) {
  // The first ends at the game-folder check and waits for a key on a
  // terminal, still owning the mutex.
  TestSupport::ProcessOptions o;
  o.Args = {folder_.Executable().string()};
  o.Environment = folder_.Environment();
  o.WorkingDirectory = folder_.Path();
  TestSupport::PtyProcess first(o);
  ASSERT_TRUE(first.ReadUntil("Press any key exit!", 60s)) << first.Output();

  const RunResult second = folder_.Run();
  EXPECT_EQ(second.ExitCode, 0);
  ExpectLines(second.Lines, {"[t] The upload program is running, please do not open multiple upload programs!",
                             "Press any key exit!"});
  EXPECT_EQ(server_.Requests().size(), 1u) << "the second instance sends nothing";

  first.Type("k");
  EXPECT_EQ(first.Wait(30s), 0);
  const std::string& out = first.Output();
  const size_t press = out.find("Press any key exit!");
  ASSERT_NE(press, std::string::npos);
  EXPECT_NE(out.find('k', press), std::string::npos) << "the key is echoed: " << out;

  // Once the first has ended the mutex is free again.
  const RunResult third = folder_.Run();
  ASSERT_FALSE(third.Lines.empty());
  EXPECT_EQ(third.Lines[0], "[t] Checking update...");
}

// ---------------------------------------------------------------------------
// Game folder, progress file, player name and identity.

struct FolderCase {
  const char* Name;
  bool GameExecutable;
  // No value means that no spawn.ini is written at all, which ends differently from a file without
  // a name.
  std::optional<std::string> SpawnIni;
  std::vector<std::string> Lines;
  std::optional<std::string> Progress;
  // True when the commands were called, even if the identity then could not be made from them.
  bool IdentityComputed;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

class RunStartFolder : public RunStart, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RunStartFolder, EndsAsExpected) {
  const FolderCase& c = GetParam();
  if (c.GameExecutable) folder_.AddGameExecutable();
  if (c.SpawnIni) folder_.WriteSpawnIni(*c.SpawnIni);
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(r.AllLinesEndWithCrLf);
  ExpectLines(r.Lines, c.Lines);
  EXPECT_EQ(folder_.Progress(), c.Progress);
  const std::vector<std::string> identity(std::begin(kIdentityCalls), std::end(kIdentityCalls));
  EXPECT_EQ(folder_.StandInCalls(), c.IdentityComputed ? identity : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunStartFolder,
    ::testing::Values(FolderCase{"NoGameExecutable",
                                 false,
                                 "[Settings]\r\nName=Fox\r\n",
                                 {"[t] Checking update...", "[t] Can't found gamemd.exe game file!",
                                  "Please copy this program to the game root directory!", "Press any key exit!"},
                                 std::nullopt,
                                 false},
                      FolderCase{"NoSpawnIni",
                                 true,
                                 std::nullopt,
                                 {"[t] Checking update...",
                                  "[t] Can't read the player name from spawn.ini: Configuration file not found.",
                                  "Press any key exit!"},
                                 "0\r\n",
                                 false},
                      FolderCase{
                          "MalformedSpawnIni",
                          true,
                          "[Settings]\r\n[Broken\r\n",
                          {"[t] Checking update...", "re:\\[t\\] Can't read the player name from spawn.ini: Line 2: .+",
                           "Press any key exit!"},
                          "0\r\n",
                          false},
                      FolderCase{"EmptyName",
                                 true,
                                 "[Settings]\r\nName=\r\n",
                                 {"[t] Checking update...", "[t] Can't found player name!",
                                  "Please do not use 'Empty' names!", "Press any key exit!"},
                                 "0\r\n",
                                 true},
                      FolderCase{"NoSettingsSection",
                                 true,
                                 "[Other]\r\nName=Fox\r\n",
                                 {"[t] Checking update...", "[t] Can't found player name!",
                                  "Please do not use 'Empty' names!", "Press any key exit!"},
                                 "0\r\n",
                                 true},
                      FolderCase{"EmptyNameAndIdentityFails",
                                 true,
                                 "[Settings]\r\nName=\r\nLocalGame=abc\r\n",
                                 {"[t] Checking update...", "[t] Can't Read ZuZED!", "Press Any Key Exit."},
                                 "0\r\n",
                                 true},
                      FolderCase{"NoClientFolderButSpawnIni",
                                 true,
                                 "[Settings]\r\nName=Fox\r\n",
                                 {"[t] Checking update...", "[t] Can't process gameplay history! Press any key exit!"},
                                 "0\r\n",
                                 true}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(RunStart, ProgressFileThatCannotBeCreatedEndsTheRun) {
  folder_.AddGameExecutable();
  std::filesystem::create_directory(folder_.Path() / "uploadcfg.dat");
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines, {"[t] Checking update...", "re:\\[t\\] Can't create the progress file uploadcfg.dat: .+",
                        "Press any key exit!"});
}

TEST_F(RunStart, ExistingProgressFileIsLeftAsItIs) {
  folder_.AddGameExecutable();
  folder_.WriteProgress("12");
  folder_.Run();
  EXPECT_EQ(folder_.Progress(), "12");
}

// ---------------------------------------------------------------------------
// TLS: the program trusts the certificates its run settings name and no
// others; without them the stand-in's self-signed one is refused.

TEST(RunStartTls, TrustsTheRunsCertificatesOnly) {
  TestSupport::TempDir certs;
  TestSupport::MakeTestCertificate(certs.Path(), "server");
  RankingServer server(
      {.ExtraArgs = {}, .TlsCert = certs.Path() / "server.crt", .TlsKey = certs.Path() / "server.key"});
  ASSERT_EQ(server.BaseUrl().rfind("https://", 0), 0u);

  GameFolder untrusting(server.BaseUrl());
  untrusting.AddGameExecutable();
  RunResult r = untrusting.Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines, {"[t] Checking update...", "re:\\[t\\] Checking update failed: .*[Cc]ertificate.*",
                        "Press any key exit!"});

  GameFolder trusting(server.BaseUrl());
  trusting.AddGameExecutable();
  std::filesystem::copy_file(certs.Path() / "server.crt", trusting.Path() / "e2e-ca-bundle.pem");
  r = trusting.Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines,
              {"[t] Checking update...", "[t] Can't read the player name from spawn.ini: Configuration file not found.",
               "Press any key exit!"});
  EXPECT_EQ(server.RequestsTo("/ZoREzuzov/GetUploadVersion").size(), 1u) << "only the trusting run got through";
}

}  // namespace
