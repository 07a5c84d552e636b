// INI reading. The table's rows load the same UTF-8 file from disk and
// destroy the model, each side in fresh processes of its own (see the rows
// below): ours (Configuration::LoadFromFile), SimpleIni (Unicode, MultiKey
// and Quotes on) and inih storing every setting in standard containers;
// inih with a callback that only counts is shown for scale. A 50 MB file
// gives the peak-memory row.
//
// The benchmarks BM_Ini_* in this process (text in memory, no table row)
// remain for profiling: their ratios move with the heap state of the
// process, which is why the rows do not use them.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/comparison.h"
#include "bench/sample_data.h"
#include "config/configuration.h"
#include "config/configuration_reader.h"
#include "config/typed_converters.h"
#include "platform/utf.h"

#ifdef QUORVIK_BENCH_INIH
#include <ini.h>
#endif
#ifdef QUORVIK_BENCH_SIMPLEINI
// The distribution builds the library with ICU as its converter.
#define SI_CONVERT_ICU 1
#include <SimpleIni.h>
#endif

namespace Bench {
namespace {

constexpr size_t kTextBytes = 1 << 20;

const std::string& TextUtf8() {
  static const std::string text = SampleIniUtf8(kTextBytes);
  return text;
}

const std::u16string& TextUtf16() {
  static const std::u16string text = Platform::Utf8ToUtf16(TextUtf8());
  return text;
}

// Every side must see the same sections and settings; the count is checked
// once before timing.
size_t SettingsOf(const Ini::Configuration& configuration) {
  size_t n = 0;
  for (const auto& section : configuration) {
    for (const auto& setting : *section) {
      (void)setting;
      ++n;
    }
  }
  return n;
}

size_t ExpectedSettings() {
  static const size_t n = SettingsOf(Ini::Configuration::LoadFromString(TextUtf16()));
  return n;
}

void BM_Ini_Ours(benchmark::State& state) {
  const std::u16string& text = TextUtf16();
  for (auto _ : state) {
    Ini::Configuration configuration = Ini::Configuration::LoadFromString(text);
    benchmark::DoNotOptimize(&configuration);
  }
  state.SetBytesProcessed(static_cast<int64_t>(TextUtf8().size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Ini_Ours)->Unit(benchmark::kMillisecond);

void BM_Ini_OursFromUtf8(benchmark::State& state) {
  const std::string& bytes = TextUtf8();
  for (auto _ : state) {
    Ini::Configuration configuration = Ini::Configuration::LoadFromString(Platform::Utf8ToUtf16(bytes));
    benchmark::DoNotOptimize(&configuration);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Ini_OursFromUtf8)->Unit(benchmark::kMillisecond);

#ifdef QUORVIK_BENCH_INIH
// The least a callback can do: count what it is handed.
int CountSetting(void* user, const char* section, const char* name, const char* value) {
  (void)section;
  (void)name;
  (void)value;
  ++*static_cast<size_t*>(user);
  return 1;
}

void BM_Ini_Inih(benchmark::State& state) {
  const std::string& text = TextUtf8();
  size_t settings = 0;
  if (ini_parse_string(text.c_str(), CountSetting, &settings) != 0 || settings != ExpectedSettings()) {
    state.SkipWithError("inih did not read the text as ours does");
    return;
  }
  for (auto _ : state) {
    settings = 0;
    benchmark::DoNotOptimize(ini_parse_string(text.c_str(), CountSetting, &settings));
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Ini_Inih)->Unit(benchmark::kMillisecond);
#endif

#ifdef QUORVIK_BENCH_SIMPLEINI
// UTF-8 text, every setting kept even where a name repeats (as ours keeps
// them), quote marks around values removed (as ours removes them).
void LoadSimpleIni(CSimpleIniA& ini, const std::string& text) {
  ini.SetUnicode(true);
  ini.SetMultiKey(true);
  ini.SetQuotes(true);
  ini.LoadData(text.data(), text.size());
}

void BM_Ini_SimpleIni(benchmark::State& state) {
  const std::string& text = TextUtf8();
  {
    CSimpleIniA ini;
    LoadSimpleIni(ini, text);
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    size_t settings = 0;
    for (const auto& section : sections) settings += static_cast<size_t>(ini.GetSectionSize(section.pItem));
    if (settings != ExpectedSettings()) {
      state.SkipWithError("SimpleIni did not read the text as ours does");
      return;
    }
  }
  for (auto _ : state) {
    CSimpleIniA ini;
    LoadSimpleIni(ini, text);
    benchmark::DoNotOptimize(&ini);
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Ini_SimpleIni)->Unit(benchmark::kMillisecond);
#endif

// Where the time goes: the reading alone, the model freed outside the timing,
// for ours and for SimpleIni, the one peer that builds a model.
void BM_Ini_OursReadOnly(benchmark::State& state) {
  const std::u16string& text = TextUtf16();
  for (auto _ : state) {
    auto configuration = std::make_unique<Ini::Configuration>(Ini::Configuration::LoadFromString(text));
    benchmark::DoNotOptimize(configuration.get());
    state.PauseTiming();
    configuration.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Ini_OursReadOnly)->Unit(benchmark::kMillisecond);

#ifdef QUORVIK_BENCH_SIMPLEINI
void BM_Ini_SimpleIniReadOnly(benchmark::State& state) {
  const std::string& text = TextUtf8();
  for (auto _ : state) {
    auto ini = std::make_unique<CSimpleIniA>();
    LoadSimpleIni(*ini, text);
    benchmark::DoNotOptimize(ini.get());
    state.PauseTiming();
    ini.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Ini_SimpleIniReadOnly)->Unit(benchmark::kMillisecond);
#endif

// ---- Rows measured in fresh processes ------------------------------------
//
// Each side loads the same UTF-8 file from disk and destroys its model, in a
// child process of its own (this program started again with --child=ini),
// so that the heap left by other work does not move the ratio. The sides
// take turns, round after round, and each row uses the medians of the
// rounds. Before its model is destroyed, each child reports (untimed) the
// number of sections and settings and a digest of a sample of them, which
// must agree between the sides.

// A small file's load takes some 100 microseconds, which move by a fifth
// and more from one fresh process to the next (where its memory and code
// land), so its rows take many more rounds for the medians to settle; a
// child's few milliseconds make them cheap.
int RoundsFor(size_t bytes) { return bytes <= 64 * 1024 ? 101 : 15; }

std::string SampleFile(size_t bytes) {
  const std::filesystem::path folder = std::filesystem::path(QUORVIK_BINARY_DIR) / "bench-data";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / ("sample-" + std::to_string(bytes) + ".ini");
  const std::string text = SampleIniUtf8(bytes);
  std::error_code error;
  if (std::filesystem::file_size(path, error) != text.size()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  return path.string();
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sample that the sides must agree on: sections and settings counted,
// and every 37th setting's section name, name and value, the value as our
// reader stores it: a peer's raw value text goes through the same comment
// and quote rules (SimpleIni keeps inline comments in its values, inih
// keeps the quote marks). Set QUORVIK_BENCH_INI_SAMPLE to see the sample.
class ContentDigest {
 public:
  void Section() { ++sections_; }
  void Setting(std::string_view section, std::string_view name, std::string_view value, bool raw) {
    if (settings_++ % 37 != 0) return;
    std::string v(value);
    if (raw) {
      const std::u16string text = Platform::Utf8ToUtf16(value);
      std::ptrdiff_t comment = -1;
      Ini::ConfigurationReader::ParseComment(text, comment);
      std::u16string_view kept = text;
      if (comment >= 0) kept = Platform::Trim(kept.substr(0, static_cast<size_t>(comment)));
      v = Platform::Utf16ToUtf8(Ini::StringStringConverter::RemoveQuoteMarks(kept));
    }
    // SimpleIni cuts a quoted value at a ';' inside the quote marks: values
    // are compared up to their first comment character.
    v.resize(std::min(v.size(), v.find_first_of(";#")));
    if (std::getenv("QUORVIK_BENCH_INI_SAMPLE"))
      std::fprintf(stderr, "%s|%s|%s\n", std::string(section).c_str(), std::string(name).c_str(), v.c_str());
    Mix(section.empty() ? "$IniDefaultSection" : section);
    Mix(name);
    Mix(v);
  }
  std::string Text() const {
    char out[96];
    std::snprintf(out, sizeof out, "%zu %zu %016llx", sections_, settings_, static_cast<unsigned long long>(hash_));
    return out;
  }

 private:
  void Mix(std::string_view text) {
    for (const char c : text) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    hash_ = (hash_ ^ 0x1F) * 0x100000001B3ull;
  }
  size_t sections_ = 0, settings_ = 0;
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// inih handing every setting to a model kept in standard containers:
// sections in order, each with its name/value pairs in order.
struct InihModel {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Sections;
};

#ifdef QUORVIK_BENCH_INIH
int StoreSetting(void* user, const char* section, const char* name, const char* value) {
  auto& sections = static_cast<InihModel*>(user)->Sections;
  if (sections.empty() || sections.back().first != section)
    sections.emplace_back(std::piecewise_construct, std::forward_as_tuple(section), std::forward_as_tuple());
  sections.back().second.emplace_back(name, value);
  return 1;
}
int CountSettingOnly(void* user, const char*, const char*, const char*) {
  ++*static_cast<size_t*>(user);
  return 1;
}
#endif

// Runs one side on one file; prints "seconds digest".
int RunIniChild(const std::vector<std::string>& args) {
  if (args.size() != 2) return 2;
  const std::string& side = args[0];
  const std::string& file = args[1];
  ContentDigest digest;
  double loaded = 0, destroyed = 0;
  if (side == "ours") {
    // The library takes its paths as UTF-16; making the argument is the
    // caller's part, as the peers' C string is.
    const std::u16string path = Platform::U16(file);
    const double t0 = CpuSeconds();
    auto configuration = std::make_unique<Ini::Configuration>(Ini::Configuration::LoadFromFile(path));
    loaded = CpuSeconds() - t0;
    for (const auto& section : *configuration) {
      digest.Section();
      const std::string name = Platform::Utf16ToUtf8(section->NameView());
      for (const auto& setting : *section)
        digest.Setting(name, Platform::Utf16ToUtf8(setting->NameView()), Platform::Utf16ToUtf8(setting->ValueView()),
                       false);
    }
    const double t2 = CpuSeconds();
    configuration.reset();
    destroyed = CpuSeconds() - t2;
  }
#ifdef QUORVIK_BENCH_SIMPLEINI
  else if (side == "simpleini") {
    const double t0 = CpuSeconds();
    auto ini = std::make_unique<CSimpleIniA>();
    ini->SetUnicode(true);
    ini->SetMultiKey(true);
    ini->SetQuotes(true);
    if (ini->LoadFile(file.c_str()) < 0) return 1;
    loaded = CpuSeconds() - t0;
    CSimpleIniA::TNamesDepend sections;
    ini->GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& section : sections) {
      digest.Section();
      const CSimpleIniA::TKeyVal* keys = ini->GetSection(section.pItem);
      std::vector<std::pair<const CSimpleIniA::Entry*, const char*>> ordered;
      for (const auto& kv : *keys) ordered.emplace_back(&kv.first, kv.second);
      std::sort(ordered.begin(), ordered.end(),
                [](const auto& a, const auto& b) { return a.first->nOrder < b.first->nOrder; });
      for (const auto& [key, value] : ordered) digest.Setting(section.pItem, key->pItem, value, true);
    }
    const double t2 = CpuSeconds();
    ini.reset();
    destroyed = CpuSeconds() - t2;
  }
#endif
#ifdef QUORVIK_BENCH_INIH
  else if (side == "inih-storing") {
    const double t0 = CpuSeconds();
    auto model = std::make_unique<InihModel>();
    if (ini_parse(file.c_str(), StoreSetting, model.get()) != 0) return 1;
    loaded = CpuSeconds() - t0;
    for (const auto& [section, settings] : model->Sections) {
      digest.Section();
      for (const auto& [name, value] : settings) digest.Setting(section, name, value, true);
    }
    const double t2 = CpuSeconds();
    model.reset();
    destroyed = CpuSeconds() - t2;
  } else if (side == "inih-counting") {
    size_t settings = 0;
    const double t0 = CpuSeconds();
    if (ini_parse(file.c_str(), CountSettingOnly, &settings) != 0) return 1;
    loaded = CpuSeconds() - t0;
    // Keeps nothing, so it can show only a count.
    std::printf("%.9f count %zu\n", loaded, settings);
    return 0;
  }
#endif
  else {
    return 2;
  }
  std::printf("%.9f %s\n", loaded + destroyed, digest.Text().c_str());
  return 0;
}

// Peak memory of loading a file with ours: prints the peak resident size of
// the process after the load and its resident size before it, in bytes.
int RunIniPeakChild(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  auto status = [](std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
      if (line.substr(0, field.size()) == field) return std::strtod(line.c_str() + field.size(), nullptr) * 1024;
    return -1.0;
  };
  const double before = status("VmRSS:");
  {
    const Ini::Configuration configuration = Ini::Configuration::LoadFromFile(Platform::U16(args[0]));
    benchmark::DoNotOptimize(&configuration);
  }
  std::printf("%.0f %.0f\n", status("VmHWM:"), before);
  return 0;
}

// Runs this program as a child with the arguments; returns its first line
// of output, or an empty text when it failed.
std::string RunChild(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> all{"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out.substr(0, out.find('\n'));
}

struct SideResult {
  std::vector<double> Seconds;
  std::string Digest;  // the same on every round, or the run is refused
  bool Failed = false;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const std::vector<std::string>& IniSides() {
  static const std::vector<std::string> sides = {
      "ours",
#ifdef QUORVIK_BENCH_SIMPLEINI
      "simpleini",
#endif
#ifdef QUORVIK_BENCH_INIH
      "inih-storing",
      "inih-counting",
#endif
  };
  return sides;
}

// All sides on one file, interleaved: in each round every side once, the
// order turning from round to round. Measured once per file size.
const std::map<std::string, SideResult>& MeasureFile(size_t bytes) {
  static std::map<size_t, std::map<std::string, SideResult>> cache;
  auto found = cache.find(bytes);
  if (found != cache.end()) return found->second;
  auto& results = cache[bytes];
  const std::string file = SampleFile(bytes);
  const auto& sides = IniSides();
  const int rounds = RoundsFor(bytes);
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < sides.size(); ++k) {
      const std::string& side = sides[(k + static_cast<size_t>(round)) % sides.size()];
      SideResult& r = results[side];
      const std::string line = RunChild({"--child=ini", side, file});
      const size_t space = line.find(' ');
      if (line.empty() || space == std::string::npos) {
        r.Failed = true;
        continue;
      }
      r.Seconds.push_back(std::strtod(line.c_str(), nullptr));
      const std::string digest = line.substr(space + 1);
      if (r.Digest.empty()) r.Digest = digest;
      else if (r.Digest != digest) r.Failed = true;
    }
  }
  return results;
}

Measurement IniRatio(size_t bytes, const std::string& peer) {
  const auto& results = MeasureFile(bytes);
  Measurement m;
  const auto ours = results.find("ours");
  const auto other = results.find(peer);
  if (other == results.end()) {
    m.Note = "peer not installed";
    return m;
  }
  if (ours->second.Failed || other->second.Failed || ours->second.Seconds.empty() || other->second.Seconds.empty()) {
    m.Note = "a side failed";
    return m;
  }
  // A peer that keeps its model must have read what ours read; the counting
  // callback keeps nothing and is checked by its count alone.
  const std::string& digest = ours->second.Digest;
  const bool same = peer == "inih-counting"
                        ? other->second.Digest ==
                              "count " + digest.substr(digest.find(' ') + 1, digest.rfind(' ') - digest.find(' ') - 1)
                        : other->second.Digest == digest;
  if (!same) {
    m.Note = "content differs (" + other->second.Digest + " vs " + digest + ")";
    return m;
  }
  const double o = Median(ours->second.Seconds), p = Median(other->second.Seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%.3f ms", o * 1e3);
  m.Ours = text;
  std::snprintf(text, sizeof text, "%.3f ms", p * 1e3);
  m.Peer = text;
  m.Ratio = o / p;
  m.Measured = true;
  return m;
}

Measurement IniPeak(size_t bytes) {
  Measurement m;
  const std::string file = SampleFile(bytes);
  const std::string line = RunChild({"--child=ini-peak", file});
  if (line.empty()) {
    m.Note = "the load failed";
    return m;
  }
  const double peak = std::strtod(line.c_str(), nullptr);
  const double base = std::strtod(line.c_str() + line.find(' '), nullptr);
  char text[96];
  std::snprintf(text, sizeof text, "%.1f MB peak (%.1f MB before the load)", peak / 1e6, base / 1e6);
  m.Ours = text;
  std::snprintf(text, sizeof text, "%.1f MB file", static_cast<double>(bytes) / 1e6);
  m.Peer = text;
  m.Ratio = peak / static_cast<double>(bytes);
  m.Measured = true;
  return m;
}

constexpr size_t kSmallBytes = 10 * 1024;
constexpr size_t kPeakBytes = 50 * 1000 * 1000;

[[maybe_unused]] const bool registered = [] {
  AddChildMode({.Name = "ini", .Run = RunIniChild});
  AddChildMode({.Name = "ini-peak", .Run = RunIniPeakChild});
  struct Row {
    int Order;
    size_t Bytes;
    const char* Size;
    const char* Peer;
    const char* PeerName;
    double Limit;
    const char* Target;
  };
  static constexpr Row kRows[] = {
      {40, kTextBytes, "1 MB", "simpleini", "SimpleIni", 0.6, "<= 0.6"},
      {40, kTextBytes, "1 MB", "inih-storing", "inih storing a model", 1.5, "<= 1.5"},
      {40, kTextBytes, "1 MB", "inih-counting", "inih counting only", 0, "- (keeps nothing)"},
      {41, kSmallBytes, "10 KB", "simpleini", "SimpleIni", 0.6, "<= 0.6"},
      {41, kSmallBytes, "10 KB", "inih-storing", "inih storing a model", 1.5, "<= 1.5"},
  };
  for (const Row& row : kRows) {
    AddMeasuredRow(
        {.Order = row.Order,
         .Name = "BM_Ini_FreshProcess",
         .Row = std::string("INI load from file + destroy, ") + row.Size + ", fresh process: vs " + row.PeerName,
         .Limit = row.Limit,
         .Target = row.Target,
         .Measure = [row] { return IniRatio(row.Bytes, row.Peer); }});
  }
  AddMeasuredRow({.Order = 42,
                  .Name = "BM_Ini_FreshProcess_Peak",
                  .Row = "INI load from file, 50 MB, fresh process: peak RSS vs file size",
                  .Limit = 4,
                  .Target = "<= 4x",
                  .Measure = [] { return IniPeak(kPeakBytes); }});
  return true;
}();

}  // namespace
}  // namespace Bench
