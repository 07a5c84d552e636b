// The match database read: StatisticsManager on databases of 1,000, 10,000
// and 100,000 matches of 8 players.
//
// The headline rows compare fresh processes (bench/fresh/database_read.cpp),
// as a run reads its database once, early, into memory the process has never
// used: ours against the file read in 4096-byte calls (the reader itself
// reads 64 KiB at a time) with every byte touched, against the file mapped and passed over
// once, and against the file read into a new buffer of its size. The files
// are written once into the build folder and stay in the page cache, so all
// sides read from memory; each side's figure is the median CPU time (page
// faults included) of rounds whose order rotates.
//
// The in-process rows below them show where the time goes. Each iteration
// there starts from a fresh heap too (FreshHeap, untimed), for both sides:
// otherwise the floor's buffer would be carved out of the records the
// previous benchmark freed, already mapped, and each side's cost would
// depend on which benchmark ran before it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/record_allocator.h"
#include "app/statistics_manager.h"
#include "bench/comparison.h"
#include "bench/process.h"
#include "bench/sample_data.h"
#include "platform/utf.h"
#include "tools/read_floor.h"

namespace Bench {
namespace {

constexpr int kPlayers = 8;
constexpr size_t kRecordBytes = 223 + kPlayers * 57;

// Gives what the last iteration freed back to the system, so that the next
// one allocates fresh memory, as a run does.
void FreshHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void BM_Database_Ours(benchmark::State& state) {
  const size_t matches = static_cast<size_t>(state.range(0));
  const std::u16string path = Platform::Utf8ToUtf16(SampleDatabase(matches));
  {
    Quorvik::StatisticsManager check(path);
    if (check.Matches.size() != matches) {
      state.SkipWithError("the reader did not keep every match of the sample");
      return;
    }
  }
  for (auto _ : state) {
    auto manager = std::make_unique<Quorvik::StatisticsManager>(path);
    benchmark::DoNotOptimize(manager->Matches.data());
    // Freeing the records is not part of the read.
    state.PauseTiming();
    manager.reset();
    FreshHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(matches * static_cast<size_t>(state.iterations())));
  state.SetBytesProcessed(static_cast<int64_t>((8 + matches * kRecordBytes) * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Database_Ours)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The floor: the whole file into a buffer of its size, by read calls as
// large as the rest of the file.
void BM_Database_ReadFloor(benchmark::State& state) {
  const size_t matches = static_cast<size_t>(state.range(0));
  const std::string& path = SampleDatabase(matches);
  for (auto _ : state) {
    Tools::FloorRead read = Tools::ReadFloor(path.c_str());
    if (!read.Opened) {
      state.SkipWithError("cannot open the database");
      return;
    }
    benchmark::DoNotOptimize(read.Data.get());
    state.PauseTiming();
    read.Data.reset();
    FreshHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(matches * static_cast<size_t>(state.iterations())));
  state.SetBytesProcessed(static_cast<int64_t>((8 + matches * kRecordBytes) * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Database_ReadFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The floor without the cost of fresh memory: the file copied into a buffer
// that is mapped already, as by a reader that reuses one across runs. No
// reader that builds records from the file can get below this.
void BM_Database_ReadIntoMappedBuffer(benchmark::State& state) {
  const std::string& path = SampleDatabase(static_cast<size_t>(state.range(0)));
  std::vector<char> buffer(8 + static_cast<size_t>(state.range(0)) * kRecordBytes, 1);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_Database_ReadIntoMappedBuffer)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Where the time goes, for the rows above. The file through a 4096-byte
// buffer, as the headline row's peer reads it, and nothing done with the
// bytes.
void BM_Database_Read4096(benchmark::State& state) {
  const std::string& path = SampleDatabase(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) benchmark::DoNotOptimize(buffer);
    close(fd);
  }
}
BENCHMARK(BM_Database_Read4096)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The records alone, without the file: a copy of matches already read, so
// every text and every player list is allocated at its final size, once,
// the lists from the same large blocks the reader carves them from.
// No reader that keeps the records in this form can take less.
void BM_Database_RecordsOnly(benchmark::State& state) {
  const size_t matches = static_cast<size_t>(state.range(0));
  const Quorvik::StatisticsManager read(Platform::Utf8ToUtf16(SampleDatabase(matches)));
  size_t playerBytes = 0;
  for (const Quorvik::MatchStatistics& match : read.Matches) {
    playerBytes += match.Players.size() * sizeof(Quorvik::PlayerStatistics);
  }
  for (auto _ : state) {
    std::unique_ptr<std::vector<Quorvik::MatchStatistics>> copy;
    {
      const Quorvik::RecordBlockScope playerStorage(playerBytes);
      copy = std::make_unique<std::vector<Quorvik::MatchStatistics>>(read.Matches);
    }
    benchmark::DoNotOptimize(copy->data());
    state.PauseTiming();
    copy.reset();
    FreshHeap();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Database_RecordsOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The fresh-process sides, in the probe's words.
constexpr std::array<const char*, 4> kFreshModes{"ours", "read4096", "mmap", "whole"};

struct FreshTimes {
  bool Measured = false;
  std::string Note;
  std::array<double, 4> Median{};  // CPU seconds, in the order of kFreshModes
};

// Runs the probe on the 100,000-match database: rounds of the four sides,
// each round starting one side later. Measured once for all the rows.
const FreshTimes& Fresh() {
  static const FreshTimes times = [] {
    FreshTimes t;
    const char* text = std::getenv("QUORVIK_BENCH_FRESH_ROUNDS");
    const int rounds = text && std::atoi(text) > 0 ? std::atoi(text) : 9;
    const std::string path = SampleDatabase(100'000);
    const std::filesystem::path folder = std::filesystem::path(QUORVIK_BINARY_DIR) / "bench-data";
    std::array<std::vector<double>, 4> cpu;
    for (int r = 0; r < rounds; ++r) {
      for (size_t k = 0; k < kFreshModes.size(); ++k) {
        const size_t side = (k + static_cast<size_t>(r)) % kFreshModes.size();
        const std::filesystem::path out = folder / "fresh-read.out";
        if (TimedRun({QUORVIK_FRESH_READ, kFreshModes[side], path}, folder, ChildEnvironment(), out,
                     folder / "fresh-read.err") < 0) {
          t.Note = std::string("the probe failed on ") + kFreshModes[side];
          return t;
        }
        const std::string line = ReadWholeFile(out);
        cpu[side].push_back(std::strtod(line.c_str(), nullptr));
        if (side == 0 && std::strtoull(line.c_str() + line.rfind(' '), nullptr, 10) != 100'000) {
          t.Note = "the reader did not keep every match of the sample";
          return t;
        }
      }
    }
    for (size_t side = 0; side < kFreshModes.size(); ++side) t.Median[side] = Median(cpu[side]);
    t.Measured = true;
    return t;
  }();
  return times;
}

Measurement FreshRow(size_t peerSide) {
  const FreshTimes& t = Fresh();
  Measurement m;
  if (!t.Measured) {
    m.Note = t.Note;
    return m;
  }
  return Measured(Figure("%.2f ms", t.Median[0] * 1e3), Figure("%.2f ms", t.Median[peerSide] * 1e3),
                  t.Median[0] / t.Median[peerSide]);
}

[[maybe_unused]] const bool registered = [] {
  AddMeasuredRow({.Order = 10,
                  .Name = "Database/Fresh",
                  .Row = "Database read, 100000 matches, fresh processes: vs 4096-byte reads touching every byte",
                  .Limit = 1.5,
                  .Target = "within 1.5x (<= 1.5)",
                  .Measure = [] { return FreshRow(1); }});
  AddMeasuredRow({.Order = 10,
                  .Name = "Database/Fresh",
                  .Row = "Database read, 100000 matches, fresh processes: vs mmap, one pass over every byte",
                  .Limit = 0,
                  .Target = "-",
                  .Measure = [] { return FreshRow(2); }});
  AddMeasuredRow({.Order = 10,
                  .Name = "Database/Fresh",
                  .Row = "  fresh processes: vs the file read into a new buffer of its size",
                  .Limit = 0,
                  .Target = "-",
                  .Measure = [] { return FreshRow(3); }});
  for (const char* n : {"1000", "10000", "100000"}) {
    AddComparison({.Order = 12,
                   .Row = std::string("  in process, ") + n + " matches: vs read() into a new buffer",
                   .Ours = std::string("BM_Database_Ours/") + n,
                   .Peer = std::string("BM_Database_ReadFloor/") + n,
                   .Limit = 0,
                   .Target = "-"});
  }
  // Linear cost: the time per match at 10,000 and 100,000 matches against
  // that at 1,000.
  for (const char* n : {"10000", "100000"}) {
    AddComparison({.Order = 11,
                   .Row = std::string("Database read, time per match: ") + n + " vs 1000 matches",
                   .Ours = std::string("BM_Database_Ours/") + n,
                   .Peer = "BM_Database_Ours/1000",
                   .OursDivisor = std::stod(n),
                   .PeerDivisor = 1'000,
                   .Limit = 1.5,
                   .Target = "flat (<= 1.5)"});
  }
  AddComparison({.Order = 12,
                 .Row = "  in process, 100000: vs read() into a buffer mapped already",
                 .Ours = "BM_Database_Ours/100000",
                 .Peer = "BM_Database_ReadIntoMappedBuffer/100000",
                 .Limit = 0,
                 .Target = "-"});
  AddComparison({.Order = 12,
                 .Row = "  in process, 100000: vs 4096-byte read calls, bytes untouched",
                 .Ours = "BM_Database_Ours/100000",
                 .Peer = "BM_Database_Read4096/100000",
                 .Limit = 0,
                 .Target = "-"});
  AddComparison({.Order = 12,
                 .Row = "  of which the records alone (no file), 100000: vs read() into a new buffer",
                 .Ours = "BM_Database_RecordsOnly/100000",
                 .Peer = "BM_Database_ReadFloor/100000",
                 .Limit = 0,
                 .Target = "-"});
  return true;
}();

}  // namespace
}  // namespace Bench
