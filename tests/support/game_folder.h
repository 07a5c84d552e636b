#pragma once
// A temporary game folder with a copy of the end-to-end executable in it
// (the program finds its files beside itself), pointed at a stand-in
// ranking server, and what one run there showed.

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/dscore_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace TestSupport {

// What one run of the program showed and left.
struct RunResult {
  int ExitCode = -1;
  bool TimedOut = false;
  // The console, line by line (split at CR LF). A status line, which must
  // begin with a time of day "HH:MM:SS | " (":" or the locale's own
  // separator), is given as "[t] " and its message; every other line as it
  // stands.
  std::vector<std::string> Lines;
  std::string Stdout;
  std::string Stderr;
  // True when every line of the console ended with CR LF.
  bool AllLinesEndWithCrLf = true;
  // The run's peak resident memory (see ProcessResult::PeakMemoryKiB).
  long PeakMemoryKiB = 0;
};

// The console text split into lines as RunResult describes.
std::vector<std::string> ConsoleLines(const std::string& stdoutText, bool* allCrLf = nullptr);

class GameFolder {
 public:
  // An empty folder holding the executable; serverBaseUrl is the address
  // the program is to use ("http://127.0.0.1:PORT").
  explicit GameFolder(const std::string& serverBaseUrl);

  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::filesystem::path Executable() const { return dir_.Path() / "quorvik"; }

  // The usual files of a game folder.
  void AddGameExecutable();  // the gamemd.exe placeholder
  void WriteSpawnIni(const std::string& text);
  void WriteSpawnIniWithName(const std::string& name);  // [Settings] Name=...
  void WriteDatabase(const Dscore& database);           // Client/dscore.dat
  void WriteProgress(const std::string& bytes);         // uploadcfg.dat
  // A folder whose run reaches the upload: the game executable, spawn.ini
  // naming the player, a version-6 database holding the given matches.
  void PrepareUploadRun(const std::vector<DscoreMatch>& matches, const std::string& playerName = "Big Fox");
  std::optional<std::string> Progress() const;  // uploadcfg.dat, none when missing
  void Write(const std::string& relative, const std::string& bytes) const { dir_.Write(relative, bytes); }

  // The commands the stand-ins were run with, one "name args" per line.
  std::vector<std::string> StandInCalls() const;

  // The environment of a run: the stand-in commands first on PATH, the
  // test's zone and locale, the stand-ins' log; plus the given entries.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

  // Runs the program once with standard input not a terminal.
  RunResult Run(const std::vector<std::string>& extraEnvironment = {}) const;
  // The same, as the given user and group (the test must run as root).
  RunResult RunAs(uid_t uid, gid_t gid) const;

  // The single-instance lock file of the end-to-end executable: it lies
  // beside the executable (tests/e2e/e2e_main.cpp).
  std::filesystem::path LockFile() const { return dir_.Path() / "Global_VureviVAZUzodod.lock"; }

 private:
  RunResult Run(const std::vector<std::string>& extraEnvironment, std::optional<std::pair<uid_t, gid_t>> user) const;
  TempDir dir_;
};

// A kept match: completed, the local human first with the given kills, the
// given length, optionally more players; GameID tells matches apart.
DscoreMatch KeptMatch(int32_t gameId, int32_t kills = 25, int32_t seconds = 600);

// The kept matches with GameIDs 1 to count.
std::vector<DscoreMatch> KeptMatches(int count);

// Expected console lines, joined with +.
using Lines = std::vector<std::string>;
Lines operator+(Lines a, const Lines& b);

// The lines a run shows around its uploads.
inline const Lines kRunHead = {"[t] Checking update...", "[t] Gameplay history loaded."};
inline const Lines kRunEnd = {"Press any key exit!"};
inline const Lines kUploadSuccess = {"[t] Upload Success!"};
inline const Lines kUploadFailed = {"[t] Upload Failed! Reason:"};

// The status line "Uploading datas(k/m)".
Lines Uploading(size_t k, size_t m);

// The status lines "Processing player nicknames(i/n)." from i = first to n,
// preceded by the line with 0, as the run shows them for start position s.
std::vector<std::string> NicknameLines(size_t start, size_t n);

// Compares console lines with the expected ones; an expected line that
// begins with "re:" is a regular expression the whole line must match.
// Reports every difference through GoogleTest.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected);

// The uploads a server received: for each, the GameIDs of its matches.
std::vector<std::vector<int>> UploadedGameIds(const std::vector<nlohmann::json>& uploads);

}  // namespace TestSupport
