#include "support/game_folder.h"

#include "support/ranking_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace TestSupport {
namespace {

// The fallback applies only when the variable is unset; one set to an empty value is returned as
// empty.
std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

}  // namespace

// "HH:MM:SS | " with a real time of day; the separator is the locale's.
static bool HasTimeStamp(const std::string& line) {
  // Eight characters of time and three of " | " make 11, so this length check also covers every
  // index used below.
  if (line.size() < 11 || line.compare(8, 3, " | ") != 0) return false;
  const char separator = line[2];
  // Both separators must be the same single byte and neither a digit nor a space: "09.05.59 | x"
  // passes, "09:05.59 | x" does not.
  if (separator == ' ' || (separator >= '0' && separator <= '9') || line[5] != separator) return false;
  auto two = [&](size_t at, int below) {
    const char a = line[at], b = line[at + 1];
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' && (a - '0') * 10 + (b - '0') < below;
  };
  return two(0, 24) && two(3, 60) && two(6, 60);
}

// Only CR LF ends a line, so a lone LF stays inside its line. "a\r\nb" gives "a" and "b" and sets
// allCrLf to false; "a\r\n" gives just "a", with no empty line after it. Empty text gives no lines
// and true.
std::vector<std::string> ConsoleLines(const std::string& text, bool* allCrLf) {
  std::vector<std::string> lines;
  bool crlf = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    std::string line;
    if (end == std::string::npos) {
      line = text.substr(pos);
      crlf = false;
      pos = text.size();
    } else {
      line = text.substr(pos, end - pos);
      pos = end + 2;
    }
    if (HasTimeStamp(line)) line = "[t] " + line.substr(11);
    lines.push_back(line);
  }
  if (allCrLf) *allCrLf = crlf;
  return lines;
}

// The address file must be in place before Run, since the program gets no command-line arguments.
GameFolder::GameFolder(const std::string& serverBaseUrl) {
  std::filesystem::copy_file(QUORVIK_E2E_EXE, Executable());
  dir_.Write("e2e-server-address.txt", serverBaseUrl + "\n");
}

void GameFolder::AddGameExecutable() { dir_.Write("gamemd.exe", "placeholder"); }

void GameFolder::WriteSpawnIni(const std::string& text) { dir_.Write("spawn.ini", text); }

// The name goes in as it stands, without escaping, so a test can put awkward characters into the
// value.
void GameFolder::WriteSpawnIniWithName(const std::string& name) {
  WriteSpawnIni("[Settings]\r\nName=" + name + "\r\nSide=0\r\n");
}

void GameFolder::WriteDatabase(const Dscore& database) { dir_.Write("Client/dscore.dat", BuildDscore(database)); }

void GameFolder::WriteProgress(const std::string& bytes) { dir_.Write("uploadcfg.dat", bytes); }

void GameFolder::PrepareUploadRun(const std::vector<DscoreMatch>& matches, const std::string& playerName) {
  AddGameExecutable();
  WriteSpawnIniWithName(playerName);
  WriteDatabase(MakeDscore(6, matches));
}

// A missing file gives nullopt and an empty file an empty string, so tests can tell the two apart.
std::optional<std::string> GameFolder::Progress() const {
  if (!std::filesystem::is_regular_file(dir_.Path() / "uploadcfg.dat")) return std::nullopt;
  return dir_.Read("uploadcfg.dat");
}

std::vector<std::string> GameFolder::StandInCalls() const {
  std::vector<std::string> calls;
  std::istringstream in(dir_.Read("standin.log"));
  std::string line;
  while (std::getline(in, line)) calls.push_back(line);
  return calls;
}

// RunProcess hands the child exactly this list and nothing inherited, so whatever the run needs
// from the test's environment has to be listed here. Extra entries are appended, not merged by
// name.
std::vector<std::string> GameFolder::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env = {
      "PATH=" + (std::filesystem::path(QUORVIK_SOURCE_DIR) / "tools" / "standin").string() + ":/usr/bin:/bin",
      "TZ=" + EnvOr("TZ", "UTC"),
      "LC_ALL=" + EnvOr("LC_ALL", "C.UTF-8"),
      "HOME=" + dir_.Path().string(),
      "QUORVIK_STANDIN_LOG=" + (dir_.Path() / "standin.log").string(),
  };
  // Without these a sanitizer build would run with default options in the child. An unset one is
  // left out rather than passed as empty.
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

RunResult GameFolder::Run(const std::vector<std::string>& extraEnvironment) const {
  return Run(extraEnvironment, std::nullopt);
}

RunResult GameFolder::RunAs(uid_t uid, gid_t gid) const { return Run({}, std::make_pair(uid, gid)); }

RunResult GameFolder::Run(const std::vector<std::string>& extraEnvironment,
                          std::optional<std::pair<uid_t, gid_t>> user) const {
  ProcessOptions o;
  o.User = user;
  o.Args = {Executable().string()};
  o.Environment = Environment(extraEnvironment);
  // Not the game folder: the program must find its files beside itself.
  o.WorkingDirectory = "/";
  o.Timeout = std::chrono::seconds(120);
  const ProcessResult r = RunProcess(o);
  RunResult result;
  result.ExitCode = r.ExitCode;
  result.TimedOut = r.TimedOut;
  result.Stdout = r.Stdout;
  result.Stderr = r.Stderr;
  result.PeakMemoryKiB = r.PeakMemoryKiB;
  result.Lines = ConsoleLines(r.Stdout, &result.AllLinesEndWithCrLf);
  return result;
}

DscoreMatch KeptMatch(int32_t gameId, int32_t kills, int32_t seconds) {
  DscoreMatch m;
  m.GameID = gameId;
  m.LengthInSeconds = seconds;
  m.SawCompletion = true;
  // The explicit length keeps the NULs, which a plain C string would drop: 3 characters and 5 NULs
  // fill the 8-byte field exactly.
  m.GameVersion = std::string("1.2\0\0\0\0\0", 8);
  m.GameMode = u"Standard";
  m.MapName = u"Map";
  // The tick count is below 2^62, so setting bit 62 leaves it unchanged.
  m.DateAndTime = (1ull << 62) | 638579019000000000ull;  // UTC
  DscorePlayer local;
  local.Name = u"Big Fox";
  local.IsLocalPlayer = true;
  local.Kills = kills;
  m.Players.push_back(local);
  return m;
}

std::vector<DscoreMatch> KeptMatches(int count) {
  std::vector<DscoreMatch> matches;
  for (int i = 1; i <= count; ++i) matches.push_back(KeptMatch(i));
  return matches;
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Lines Uploading(size_t k, size_t m) {
  return {"[t] Uploading datas(" + std::to_string(k) + "/" + std::to_string(m) + ")"};
}

// The line with 0 comes first whatever the start: start 2 and n 4 give 0/4, 3/4, 4/4. With start
// at or above n it is the only line.
std::vector<std::string> NicknameLines(size_t start, size_t n) {
  std::vector<std::string> lines = {"[t] Processing player nicknames(0/" + std::to_string(n) + ")."};
  for (size_t i = start; i < n; ++i)
    lines.push_back("[t] Processing player nicknames(" + std::to_string(i + 1) + "/" + std::to_string(n) + ").");
  return lines;
}

void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  const size_t n = std::max(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string a = i < actual.size() ? actual[i] : "(no line)";
    const std::string e = i < expected.size() ? expected[i] : "(no line)";
    const bool same =
        e.rfind("re:", 0) == 0 && i < actual.size() ? std::regex_match(a, std::regex(e.substr(3))) : a == e;
    EXPECT_TRUE(same) << "console line " << i << "\n  actual:   " << a << "\n  expected: " << e;
    if (!same) return;  // one difference is enough to see; the rest follows from it
  }
}

// An upload without a "json" field still adds an empty list, so positions in the result match
// those in uploads. The field's value is itself JSON text, an array of matches, and needs its own
// parse.
std::vector<std::vector<int>> UploadedGameIds(const std::vector<nlohmann::json>& uploads) {
  std::vector<std::vector<int>> out;
  for (const auto& request : uploads) {
    std::vector<int> ids;
    for (const auto& [name, value] : FormOf(request)) {
      if (name != "json") continue;
      for (const auto& match : nlohmann::json::parse(value)) ids.push_back(match["GameID"].get<int>());
    }
    out.push_back(ids);
  }
  return out;
}

}  // namespace TestSupport
