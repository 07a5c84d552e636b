// Whole runs of the program, each a child process in a game folder of its
// own whose database holds only kept matches of 8 players, all of them
// selected and uploaded:
//
// - against the project's fast sink (tools/fast_sink.cpp), and against the
//   stand-in ranking server (tools/ranking_server.py), each beside the floor
//   of the same work: one read of the database file, then the very bodies
//   that the run posted (saved by the sink on a first run) posted again with
//   libcurl one after another, each on a new connection
//   (tools/replay_posts.cpp). The two sides run in turns, in pairs whose
//   order alternates, and each side's figure is the median wall time;
// - the Windows executable under Wine against the Linux build, same
//   database, same sink (no target: Wine's own costs are in it);
// - the peak resident size of a whole run at 100,000 and 1,000,000 matches
//   against the database's size, measured by /usr/bin/time, which starts the
//   program from its own small process (a process keeps the peak it had
//   before its exec, so a child started straight from this large process
//   would show this process's).
//
// The program runs as built for the end-to-end tests (bench/CMakeLists.txt):
// each server listens on a free port, written into e2e-server-address.txt.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/comparison.h"
#include "bench/process.h"
#include "bench/sample_data.h"

namespace Bench {
namespace {

namespace fs = std::filesystem;

// The goals are set for a whole run over 100,000 matches; at a fifth of
// that, the run's fixed costs (start, identity commands) weigh more than
// they do for a player with a long history.
constexpr size_t kRunMatches = 100'000;
constexpr size_t kWineMatches = 20'000;

int Pairs(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

std::string StandinPath() {
  const char* inherited = std::getenv("PATH");
  return std::string(QUORVIK_SOURCE_DIR) + "/tools/standin:" + (inherited ? inherited : "/usr/bin:/bin");
}

// A game folder under the build folder: the program, gamemd.exe, spawn.ini
// and the sample database of the given size (linked, not copied, where the
// file system allows it).
fs::path GameFolder(const std::string& name, size_t matches, const fs::path& program) {
  const fs::path game = fs::path(QUORVIK_BINARY_DIR) / "bench-runs" / name;
  fs::remove_all(game);
  fs::create_directories(game / "Client");
  std::ofstream(game / "gamemd.exe", std::ios::binary) << "placeholder\r\n";
  std::ofstream(game / "spawn.ini", std::ios::binary) << "[Settings]\r\nName=Bench Player\r\n";
  std::error_code error;
  fs::create_hard_link(SampleDatabase(matches), game / "Client" / "dscore.dat", error);
  if (error) fs::copy_file(SampleDatabase(matches), game / "Client" / "dscore.dat");
  fs::copy_file(program, game / program.filename());
  return game;
}

// The port a server wrote into its port file, without the line end.
std::string PortIn(const fs::path& file) {
  std::string port = ReadWholeFile(file);
  while (!port.empty() && (port.back() == '\n' || port.back() == '\r' || port.back() == ' ')) port.pop_back();
  return port;
}

void Serve(const fs::path& game, const std::string& port) {
  std::ofstream(game / "e2e-server-address.txt", std::ios::binary) << "http://127.0.0.1:" << port;
}

// The sink on a free port, saving the bodies it gets into bodies where that
// is not empty.
struct Sink {
  Sink(const fs::path& folder, const std::string& bodies)
      : Process(bodies.empty()
                    ? std::vector<std::string>{QUORVIK_FAST_SINK, "--port-file", (folder / "sink.port").string()}
                    : std::vector<std::string>{QUORVIK_FAST_SINK, "--port-file", (folder / "sink.port").string(),
                                               "--save", bodies},
                folder, ChildEnvironment(), folder / "sink.port") {}
  std::string Port(const fs::path& folder) const { return PortIn(folder / "sink.port"); }
  Server Process;
};

struct StandIn {
  explicit StandIn(const fs::path& folder)
      : Process({"python3", std::string(QUORVIK_SOURCE_DIR) + "/tools/ranking_server.py", "--port", "0", "--port-file",
                 (folder / "standin.port").string()},
                folder, ChildEnvironment(), folder / "standin.port") {}
  Server Process;
};

// One run of the program in game, from a fresh progress file; returns its
// wall time, or a negative value when it did not complete (progress file
// not holding the number of matches).
double RunOnce(const fs::path& game, const std::vector<std::string>& command, size_t matches) {
  fs::remove(game / "uploadcfg.dat");
  const double took = TimedRun(command, game, ChildEnvironment(StandinPath()), game / "run.out", game / "run.err");
  if (ReadWholeFile(game / "uploadcfg.dat") != std::to_string(matches)) return -1;
  return took;
}

std::string Millis(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f ms", seconds * 1e3);
  return text;
}

// Runs both sides in pairs of alternating order; fills the measurement with
// the medians, or a note when a side failed.
Measurement Interleaved(int pairs, const std::function<double()>& ours, const std::function<double()>& peer,
                        const std::string& failure) {
  Measurement m;
  std::vector<double> a, b;
  for (int i = 0; i < pairs; ++i) {
    const bool oursFirst = i % 2 == 0;
    const double first = oursFirst ? ours() : peer();
    const double second = oursFirst ? peer() : ours();
    const double o = oursFirst ? first : second;
    const double p = oursFirst ? second : first;
    if (o < 0 || p < 0) {
      m.Note = failure;
      return m;
    }
    a.push_back(o);
    b.push_back(p);
  }
  m.Measured = true;
  m.Ours = Millis(Median(a));
  m.Peer = Millis(Median(b));
  m.Ratio = Median(a) / Median(b);
  return m;
}

// The program against a server, beside the replay floor. The bodies come
// from a first run against the sink, checked for one body per chunk.
Measurement MeasureRun(bool standIn) {
  const fs::path game = GameFolder(standIn ? "run-standin" : "run-sink", kRunMatches, QUORVIK_BENCH_RUN_EXE);
  const std::string exe = (game / fs::path(QUORVIK_BENCH_RUN_EXE).filename()).string();
  const std::string bodies = (game / "bodies").string();
  Measurement m;
  {
    Sink saving(game, bodies);
    if (!saving.Process.Ready()) return m.Note = "the sink did not start", m;
    Serve(game, saving.Port(game));
    if (RunOnce(game, {exe}, kRunMatches) < 0)
      return m.Note = "the run did not complete (see " + (game / "run.out").string() + ")", m;
  }
  const std::string lengths = ReadWholeFile(bodies + ".lengths");
  if (static_cast<size_t>(std::count(lengths.begin(), lengths.end(), '\n')) != (kRunMatches + 199) / 200) {
    return m.Note = "the sink did not get one body per chunk", m;
  }
  const fs::path folder = game;
  std::function<double()> ours, peer;
  std::string port;
  std::unique_ptr<Sink> sink;
  std::unique_ptr<StandIn> server;
  if (standIn) {
    server = std::make_unique<StandIn>(folder);
    if (!server->Process.Ready()) return m.Note = "the stand-in server did not start", m;
    port = PortIn(folder / "standin.port");
  } else {
    sink = std::make_unique<Sink>(folder, "");
    if (!sink->Process.Ready()) return m.Note = "the sink did not start", m;
    port = sink->Port(folder);
  }
  Serve(game, port);
  const std::string database = (game / "Client" / "dscore.dat").string();
  return Interleaved(
      Pairs("QUORVIK_BENCH_RUN_PAIRS", 5), [&] { return RunOnce(game, {exe}, kRunMatches); },
      [&] {
        return TimedRun({QUORVIK_REPLAY_POSTS, database, bodies, "http://127.0.0.1:" + port}, folder,
                        ChildEnvironment(), folder / "replay.out", folder / "replay.err");
      },
      "a run or a replay failed (see " + (game / "run.out").string() + ", replay.err)");
}

// The Windows executable (the end-to-end variant, QUORVIK_BENCH_WINDOWS_EXE,
// with the stand-in commands of QUORVIK_BENCH_WINDOWS_STANDINS) under Wine
// against the Linux build, both against one sink.
Measurement MeasureWine() {
  Measurement m;
  const char* windowsExe = std::getenv("QUORVIK_BENCH_WINDOWS_EXE");
  const char* standins = std::getenv("QUORVIK_BENCH_WINDOWS_STANDINS");
  if (!windowsExe || !*windowsExe || !fs::exists(windowsExe) || !standins) {
    return m.Note = "no Windows build under Wine (scripts/bench.sh makes one where Wine and MinGW-w64 install)", m;
  }
  const fs::path linux = GameFolder("wine-linux", kWineMatches, QUORVIK_BENCH_RUN_EXE);
  const fs::path windows = GameFolder("wine-windows", kWineMatches, windowsExe);
  Sink sink(linux, "");
  if (!sink.Process.Ready()) return m.Note = "the sink did not start", m;
  const std::string port = sink.Port(linux);
  Serve(linux, port);
  Serve(windows, port);
  std::vector<std::string> wineEnv = ChildEnvironment();
  wineEnv.push_back("WINEPATH=Z:" + fs::absolute(standins).string());
  for (char& c : wineEnv.back())
    if (c == '/') c = '\\';
  const std::string linuxExe = (linux / fs::path(QUORVIK_BENCH_RUN_EXE).filename()).string();
  const std::string wineExe = (windows / fs::path(windowsExe).filename()).string();
  return Interleaved(
      Pairs("QUORVIK_BENCH_WINE_PAIRS", 3),
      [&] {
        fs::remove(windows / "uploadcfg.dat");
        const double took = TimedRun({"wine", wineExe}, windows, wineEnv, windows / "run.out", windows / "run.err");
        return ReadWholeFile(windows / "uploadcfg.dat") == std::to_string(kWineMatches) ? took : -1;
      },
      [&] { return RunOnce(linux, {linuxExe}, kWineMatches); },
      "a run did not complete (see " + (windows / "run.out").string() + ")");
}

Measurement MeasurePeak(size_t matches) {
  Measurement m;
  const fs::path game = GameFolder("memory-" + std::to_string(matches), matches, QUORVIK_BENCH_RUN_EXE);
  Sink sink(game, "");
  if (!sink.Process.Ready()) return m.Note = "the sink did not start", m;
  Serve(game, sink.Port(game));
  const fs::path peakFile = game / "peak-kb.txt";
  const std::string exe = (game / fs::path(QUORVIK_BENCH_RUN_EXE).filename()).string();
  if (RunOnce(game, {"/usr/bin/time", "-f", "%M", "-o", peakFile.string(), exe}, matches) < 0) {
    return m.Note = "the run did not complete (see " + (game / "run.out").string() + ")", m;
  }
  const double peak = std::strtod(ReadWholeFile(peakFile).c_str(), nullptr) * 1024;  // kilobytes
  const double size = static_cast<double>(fs::file_size(game / "Client" / "dscore.dat"));
  return Measured(Figure("%.1f MB peak", peak / 1e6), Figure("%.1f MB file", size / 1e6), peak / size);
}

[[maybe_unused]] const bool registered = [] {
  AddMeasuredRow(
      {.Order = 60,
       .Name = "Run/Sink",
       .Row = "Whole run, " + std::to_string(kRunMatches) + " matches, fast sink: vs read + curl replay (wall)",
       .Limit = 1.5,
       .Target = "within 1.5x (<= 1.5)",
       .Measure = [] { return MeasureRun(false); }});
  AddMeasuredRow(
      {.Order = 61,
       .Name = "Run/StandIn",
       .Row = "Whole run, " + std::to_string(kRunMatches) + " matches, stand-in server: vs read + curl replay (wall)",
       .Limit = 1.2,
       .Target = "within 1.2x (<= 1.2)",
       .Measure = [] { return MeasureRun(true); }});
  AddMeasuredRow({.Order = 62,
                  .Name = "Run/Wine",
                  .Row = "Whole run, " + std::to_string(kWineMatches) +
                         " matches, fast sink: Windows build under Wine vs Linux build",
                  .Limit = 0,
                  .Target = "-",
                  .Measure = MeasureWine});
  for (const size_t matches : {size_t{100'000}, size_t{1'000'000}}) {
    AddMeasuredRow({.Order = 70,
                    .Name = "Memory/" + std::to_string(matches),
                    .Row = "Memory, whole run over " + std::to_string(matches) + " kept matches: peak RSS vs file",
                    .Limit = 2,
                    .Target = "within 2x (<= 2)",
                    .Measure = [matches] { return MeasurePeak(matches); }});
  }
  return true;
}();

}  // namespace
}  // namespace Bench
