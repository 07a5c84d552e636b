// INI reading: a text of about 1 MB (many sections, settings, comment lines,
// inline comments, quoted values) read by Configuration::LoadFromString,
// against inih (a streaming parser that hands each setting to a callback and
// keeps nothing) and SimpleIni (which builds a model, as ours does).
//
// Ours reads the text as the library holds text, UTF-16; the peers read the
// same text as UTF-8 bytes. A second row of ours includes the decoding from
// UTF-8, which LoadFromFile does before LoadFromString.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/comparison.h"
#include "bench/sample_data.h"
#include "config/configuration.h"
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

[[maybe_unused]] const bool registered = [] {
  AddComparison({.Order = 40,
                 .Row = "INI read, 1 MB: vs SimpleIni",
                 .Ours = "BM_Ini_Ours",
                 .Peer = "BM_Ini_SimpleIni",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 41,
                 .Row = "INI read, 1 MB: vs inih (streaming)",
                 .Ours = "BM_Ini_Ours",
                 .Peer = "BM_Ini_Inih",
                 .Limit = 2,
                 .Target = "within 2x (<= 2)"});
  AddComparison({.Order = 42,
                 .Row = "INI read, 1 MB, from UTF-8: vs SimpleIni",
                 .Ours = "BM_Ini_OursFromUtf8",
                 .Peer = "BM_Ini_SimpleIni",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 43,
                 .Row = "INI read, 1 MB, from UTF-8: vs inih (streaming)",
                 .Ours = "BM_Ini_OursFromUtf8",
                 .Peer = "BM_Ini_Inih",
                 .Limit = 2,
                 .Target = "within 2x (<= 2)"});
  AddComparison({.Order = 44,
                 .Row = "  reading alone, the model freed untimed: vs inih",
                 .Ours = "BM_Ini_OursReadOnly",
                 .Peer = "BM_Ini_Inih",
                 .Limit = 0,
                 .Target = "-"});
  AddComparison({.Order = 44,
                 .Row = "  reading alone, the model freed untimed: vs SimpleIni",
                 .Ours = "BM_Ini_OursReadOnly",
                 .Peer = "BM_Ini_SimpleIniReadOnly",
                 .Limit = 0,
                 .Target = "-"});
  return true;
}();

}  // namespace
}  // namespace Bench
