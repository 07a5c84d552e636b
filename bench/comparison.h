#pragma once
// The rows of the closing table: each row sets one of our benchmarks against
// a peer's (or against another of ours, for the per-match scaling row) and
// states the most the ratio ours / peer may be.
//
// Machines are shared and noisy, so a row never compares absolute times: it
// compares two benchmarks run in the same process on the same input, from
// the median of their repetitions.

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

struct Comparison {
  // Rows print sorted by this, then in the order they were added.
  int Order = 0;
  // What the row measures, as shown in its first column.
  std::string Row;
  // The full benchmark names of both sides.
  std::string Ours;
  std::string Peer;
  // Each side's time is divided by its divisor first (the items it handled)
  // when the row compares cost per item rather than per run.
  double OursDivisor = 1;
  double PeerDivisor = 1;
  // The target: met when ours / peer is at most Limit. A row with a Limit of
  // 0 or below has no target of its own (it shows a scale).
  double Limit = 1;
  std::string Target;
};

// Adds a row. Rows whose
// benchmarks did not run (filtered out or skipped) print as not measured.
void AddComparison(Comparison comparison);
const std::vector<Comparison>& Comparisons();

// A row that is not a time ratio (peak memory): its figures are found by the
// given routine after the benchmarks, and printed as they come.
struct Measurement {
  bool Measured = false;
  std::string Ours;  // our figure as text
  std::string Peer;  // the figure it is set against, as text
  double Ratio = 0;
  std::string Note;  // why it was not measured, when it was not
};
struct MeasuredRow {
  int Order = 0;
  // Matched against --benchmark_filter like a benchmark's name: a filter
  // that leaves it out skips the measurement.
  std::string Name;
  std::string Row;
  double Limit = 1;
  std::string Target;
  std::function<Measurement()> Measure;
};
void AddMeasuredRow(MeasuredRow row);

// A figure as text; format is a printf format taking the one double.
inline std::string Figure(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
// A measurement that was taken: both figures as text and ours / peer.
inline Measurement Measured(std::string ours, std::string peer, double ratio) {
  Measurement m;
  m.Measured = true;
  m.Ours = std::move(ours);
  m.Peer = std::move(peer);
  m.Ratio = ratio;
  return m;
}
const std::vector<MeasuredRow>& MeasuredRows();

// A mode in which the benchmark program, started by itself as
// "quorvik_bench --child=NAME ARGS...", runs one measurement in a fresh
// process (so the heap of earlier work does not move it), prints its result
// and exits with the routine's code instead of running the benchmarks.
struct ChildMode {
  std::string Name;
  std::function<int(const std::vector<std::string>& args)> Run;
};
void AddChildMode(ChildMode mode);
const std::vector<ChildMode>& ChildModes();

}  // namespace Bench
