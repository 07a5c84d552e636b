// Peak memory of a whole run: the program itself, run as a child process in
// a game folder whose database holds 100,000 kept matches of 8 players, all
// of them selected and uploaded (500 chunks) to the stand-in ranking server
// on the loopback address the program was built with. Its peak resident
// size is set beside the size of the database file.
//
// The peak is measured by /usr/bin/time, which starts the program from its
// own small process: a process keeps the peak of the memory it had before
// its exec, so the peak of a child started straight from this (large)
// benchmark process would be this process's.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/comparison.h"
#include "bench/sample_data.h"

extern char** environ;

namespace Bench {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMatches = 100'000;
constexpr std::string_view kLoopback = "http://127.0.0.1:";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program; standard input from /dev/null, standard output and error
// into the given files. Returns its process id, or -1.
pid_t Start(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::vector<std::string> Environment(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).substr(0, 5) != "PATH=") env.emplace_back(*e);
  }
  env.push_back("PATH=" + path);
  return env;
}

Measurement MeasureRun() {
  Measurement m;
  const std::string url = QUORVIK_SERVER_URL;
  if (url.compare(0, kLoopback.size(), kLoopback) != 0) {
    m.Note = "the program is built for " + url + ", not a loopback stand-in (scripts/bench.sh builds one)";
    return m;
  }
  const std::string port = url.substr(kLoopback.size());

  const fs::path game = fs::path(QUORVIK_BINARY_DIR) / "bench-run";
  fs::remove_all(game);
  fs::create_directories(game / "Client");
  std::ofstream(game / "gamemd.exe", std::ios::binary) << "placeholder\r\n";
  std::ofstream(game / "spawn.ini", std::ios::binary) << "[Settings]\r\nName=Bench Player\r\n";
  const fs::path database = game / "Client" / "dscore.dat";
  fs::copy_file(SampleDatabase(kMatches), database);
  fs::copy_file(QUORVIK_EXE, game / "quorvik");
  const uintmax_t fileSize = fs::file_size(database);

  const char* inherited = std::getenv("PATH");
  const std::string path = std::string(QUORVIK_SOURCE_DIR) + "/tools/standin:" + (inherited ? inherited : "/usr/bin:/bin");
  const std::vector<std::string> env = Environment(path);
  const pid_t server = Start({"python3", std::string(QUORVIK_SOURCE_DIR) + "/tools/ranking_server.py", "--port", port,
                              "--port-file", (game / "server.port").string()},
                             game, env, game / "server.out", game / "server.err");
  if (server < 0) {
    m.Note = "cannot start the stand-in server";
    return m;
  }
  for (int i = 0; i < 200 && !fs::exists(game / "server.port"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!fs::exists(game / "server.port")) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    m.Note = "the stand-in server did not start on port " + port + " (see " + (game / "server.err").string() + ")";
    return m;
  }

  const fs::path peakFile = game / "peak-kb.txt";
  const pid_t run = Start({"/usr/bin/time", "-f", "%M", "-o", peakFile.string(), (game / "quorvik").string()}, game,
                          env, game / "run.out", game / "run.err");
  int status = 0;
  const bool waited = run >= 0 && waitpid(run, &status, 0) == run;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  const std::string progress = ReadFile(game / "uploadcfg.dat");
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || progress != std::to_string(kMatches)) {
    m.Note = "the run did not complete (see " + (game / "run.out").string() + ")";
    return m;
  }
  const double peak = std::strtod(ReadFile(peakFile).c_str(), nullptr) * 1024;  // kilobytes
  char ours[64], file[64];
  std::snprintf(ours, sizeof ours, "%.1f MB peak", peak / 1e6);
  std::snprintf(file, sizeof file, "%.1f MB file", static_cast<double>(fileSize) / 1e6);
  m.Measured = true;
  m.Ours = ours;
  m.Peer = file;
  m.Ratio = peak / static_cast<double>(fileSize);
  return m;
}

[[maybe_unused]] const bool registered = [] {
  AddMeasuredRow({.Order = 50,
                  .Name = "Memory",
                  .Row = "Memory, whole run over 100000 kept matches: peak RSS vs file",
                  .Limit = 3,
                  .Target = "below 3x (< 3)",
                  .Measure = MeasureRun});
  return true;
}();

}  // namespace
}  // namespace Bench
