// The benchmark program: Google Benchmark's own report as it runs, then the
// table of ratios, ours / peer, one row per comparison, each with its target
// and whether it is met.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "bench/comparison.h"

namespace Bench {
namespace {

// Rows can be registered by static initializers in other source files, as bench/run_bench.cpp does
// for measured rows, and C++ leaves the order between files open. A function-local static is built
// on the first call, so the list exists whenever the first row arrives. The other lists here rely
// on the same rule.
std::vector<Comparison>& ComparisonList() {
  static std::vector<Comparison> rows;
  return rows;
}

std::vector<MeasuredRow>& MeasuredList() {
  static std::vector<MeasuredRow> rows;
  return rows;
}

// Passes everything to the console as usual and keeps, per benchmark, the
// CPU time of each repetition (seconds per iteration) and the median that the
// library computed, where it did.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Times are in seconds. Median stays at -1 until the library reports one, a value no real time
  // can take.
  struct Times {
    std::vector<double> Repetitions;
    double Median = -1;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A failed run leaves no time behind, so a benchmark with nothing but failed runs counts as
      // not run.
      if (run.error_occurred) continue;
      // The adjusted time is per iteration in the benchmark's own unit. Dividing by the unit's
      // multiplier brings it to seconds (250 ns becomes 2.5e-7), so two sides declared with
      // different units can be compared.
      const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()].Repetitions.push_back(seconds);
      } else if (run.aggregate_name == "median") {
        // The aggregate's name carries the "_median" suffix; the run name
        // without it is the benchmark's.
        times_[run.run_name.str()].Median = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median time of a benchmark, or a negative value when it did not run.
  double MedianOf(const std::string& name) const {
    const auto it = times_.find(name);
    if (it == times_.end()) return -1;
    if (it->second.Median >= 0) return it->second.Median;
    // Without a library median, it is worked out from a copy, as sorting must not reorder the
    // stored times: 1, 2, 4, 8 gives (2 + 4) / 2 = 3.
    std::vector<double> v = it->second.Repetitions;
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  size_t RepetitionsOf(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second.Repetitions.size();
  }

 private:
  std::map<std::string, Times> times_;
};

// The unit is chosen before rounding: 2.5e-7 gives "250.0 ns" and 0.0015 gives "1.50 ms", but
// 0.9999999 still prints as "1000.00 ms".
std::string FormatSeconds(double s) {
  char text[32];
  if (s < 1e-6) {
    std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
  } else if (s < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", s * 1e6);
  } else if (s < 1) {
    std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.3f s", s);
  }
  return text;
}

// Order, then Added, decides a line's place in the table; the strings are its cells, already
// formatted.
struct TableLine {
  int Order;
  size_t Added;
  std::string Row, Ours, Peer, Ratio, Target, Met;
};

void PrintTable(const CollectingReporter& reporter, const std::string& filter) {
  std::vector<TableLine> lines;
  size_t added = 0;
  size_t repetitions = 0;
  for (const Comparison& c : ComparisonList()) {
    const double ours = reporter.MedianOf(c.Ours);
    const double peer = reporter.MedianOf(c.Peer);
    // The heading shows one count for the whole table, the largest found on either side of any
    // comparison.
    repetitions = std::max({repetitions, reporter.RepetitionsOf(c.Ours), reporter.RepetitionsOf(c.Peer)});
    TableLine line{c.Order, added++, c.Row, "-", "-", "-", c.Target, "not measured"};
    // Above zero rules out both the -1 of a missing benchmark and a zero time, which would spoil
    // the division.
    if (ours > 0 && peer > 0) {
      // The divisors bring both sides to the same amount of work: 8 ms with a divisor of 4 counts
      // as 2 ms.
      const double o = ours / c.OursDivisor;
      const double p = peer / c.PeerDivisor;
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f", o / p);
      line.Ours = FormatSeconds(o);
      line.Peer = FormatSeconds(p);
      line.Ratio = ratio;
      // The unrounded ratio is tested, so 1.504 against a limit of 1.5 shows "1.50" and "NO". A
      // limit of zero or less means the row has no target to meet.
      line.Met = c.Limit <= 0 ? "-" : o / p <= c.Limit ? "yes" : "NO";
    }
    lines.push_back(line);
  }
  for (const MeasuredRow& m : MeasuredList()) {
    // The benchmark filter is applied to the row's Name, not its printed text. Measuring may start
    // whole child runs, so an unwanted row is not measured but still gets its line.
    const bool wanted =
        filter.empty() || filter == "all" || std::regex_search(m.Name, std::regex(filter, std::regex::extended));
    const Measurement r = wanted ? m.Measure() : Measurement{};
    TableLine line{m.Order, added++, m.Row, "-", "-", "-", m.Target, "not measured"};
    if (r.Measured) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f", r.Ratio);
      line.Ours = r.Ours;
      line.Peer = r.Peer;
      line.Ratio = ratio;
      line.Met = m.Limit <= 0 ? "-" : r.Ratio <= m.Limit ? "yes" : "NO";
    } else if (!r.Note.empty()) {
      line.Met = "not measured: " + r.Note;
    }
    lines.push_back(line);
  }
  // Added runs on across both loops, so rows of equal Order keep their order of registration,
  // comparisons first. The two memory rows of Order 70 thus stay with 100,000 before 1,000,000.
  std::stable_sort(lines.begin(), lines.end(), [](const TableLine& a, const TableLine& b) {
    return a.Order != b.Order ? a.Order < b.Order : a.Added < b.Added;
  });

  const TableLine head{0, 0, "Row", "Ours", "Peer", "Ratio", "Target", "Met"};
  size_t w[6] = {};
  auto widen = [&](const TableLine& l) {
    const std::string* cells[] = {&l.Row, &l.Ours, &l.Peer, &l.Ratio, &l.Target, &l.Met};
    for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], cells[i]->size());
  };
  widen(head);
  for (const TableLine& l : lines) widen(l);
  auto print = [&](const TableLine& l) {
    std::printf("%-*s  %*s  %*s  %*s  %-*s  %s\n", int(w[0]), l.Row.c_str(), int(w[1]), l.Ours.c_str(), int(w[2]),
                l.Peer.c_str(), int(w[3]), l.Ratio.c_str(), int(w[4]), l.Target.c_str(), l.Met.c_str());
  };
  std::printf(
      "\nRatios, ours / peer: median CPU time of %zu repetition(s) per side, same process, same input\n"
      "(rows marked \"fresh process\": one child process per side and round, sides interleaved)\n\n",
      repetitions);
  print(head);
  // The 10 stands for the five two-space gaps between the six columns.
  std::printf("%s\n", std::string(w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + 10, '-').c_str());
  for (const TableLine& l : lines) print(l);
  std::fflush(stdout);
}

}  // namespace

void AddComparison(Comparison comparison) { ComparisonList().push_back(std::move(comparison)); }
const std::vector<Comparison>& Comparisons() { return ComparisonList(); }
void AddMeasuredRow(MeasuredRow row) { MeasuredList().push_back(std::move(row)); }

namespace {
std::vector<ChildMode>& ChildList() {
  static std::vector<ChildMode> modes;
  return modes;
}
}  // namespace
void AddChildMode(ChildMode mode) { ChildList().push_back(std::move(mode)); }
const std::vector<ChildMode>& ChildModes() { return ChildList(); }
const std::vector<MeasuredRow>& MeasuredRows() { return MeasuredList(); }

}  // namespace Bench

int main(int argc, char** argv) {
  // A child started by a measured row runs its one measurement only.
  if (argc >= 2) {
    constexpr std::string_view kChild = "--child=";
    const std::string_view first = argv[1];
    // Child modes are handled before the library sees the arguments, which would otherwise be
    // reported as unrecognized. The arguments after the first go to the mode, and its result
    // becomes the exit code.
    if (first.substr(0, kChild.size()) == kChild) {
      for (const Bench::ChildMode& mode : Bench::ChildModes())
        if (first.substr(kChild.size()) == mode.Name) return mode.Run(std::vector<std::string>(argv + 2, argv + argc));
      std::fprintf(stderr, "unknown child mode %s\n", argv[1]);
      return 2;
    }
  }
  // The filter as given, for the measured rows (the library consumes it).
  std::string filter;
  // Must come before Initialize, which removes the flags it knows from argv. With several filters
  // given, the last one wins.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view kFilter = "--benchmark_filter=";
    if (arg.substr(0, kFilter.size()) == kFilter) filter = arg.substr(kFilter.size());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table needs the times that the reporter gathered, so it can only follow the benchmark run;
  // the measured rows do their work inside this call.
  Bench::PrintTable(reporter, filter);
  benchmark::Shutdown();
  return 0;
}
