// The form encoding of one chunk's JSON text (200 matches of 8 players), as
// the run posts it in the field "json": ours against libcurl's
// curl_easy_escape on the same text. The headline starts where the run
// starts, from the JSON writer's bytes; the run's path today takes them to
// the program's UTF-16 text and encodes that, so the row pays that step.
// libcurl writes a blank as %20 where ours writes "+"; its output is checked
// equal to ours but for that. The run itself writes the chunk's JSON straight
// into its form, from the selected matches in place: that row is set against
// the way through a copy of the chunk and its JSON text.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <span>
#include <string>
#include <vector>

#include "app/source_generation_context.h"
#include "app/upload_run.h"
#include "bench/comparison.h"
#include "bench/sample_data.h"
#include "platform/utf.h"

namespace Bench {
namespace {

const std::string& ChunkJson() {
  static const std::string json = Quorvik::SourceGenerationContext::Serialize(SampleMatches(200, 8));
  return json;
}

// The run's own order: the JSON text as the program holds text, then the
// form encoding.
void BM_Form_Ours(benchmark::State& state) {
  const std::u16string text = Platform::Utf8ToUtf16(ChunkJson());
  for (auto _ : state) {
    std::string form = Quorvik::EncodeFormText(text);
    benchmark::DoNotOptimize(form.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(ChunkJson().size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Form_Ours);

// With the step from the writer's bytes to the program's text that the run
// once took before encoding.
void BM_Form_OursFromJsonBytesViaText(benchmark::State& state) {
  const std::string& json = ChunkJson();
  for (auto _ : state) {
    std::string form = Quorvik::EncodeFormText(Platform::Utf8ToUtf16(json));
    benchmark::DoNotOptimize(form.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(json.size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Form_OursFromJsonBytesViaText);

// The run's way: the writer's bytes encoded as they are.
void BM_Form_OursFromJsonBytes(benchmark::State& state) {
  const std::string& json = ChunkJson();
  for (auto _ : state) {
    std::string form = Quorvik::EncodeFormBytes(json);
    benchmark::DoNotOptimize(form.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(json.size()) * state.iterations());
}
BENCHMARK(BM_Form_OursFromJsonBytes);

const std::vector<Quorvik::MatchStatistics>& ChunkMatches() {
  static const std::vector<Quorvik::MatchStatistics> matches = SampleMatches(200, 8);
  return matches;
}

// The run's selection: pointers into the loaded matches.
std::vector<const Quorvik::MatchStatistics*> ChunkSelection() {
  std::vector<const Quorvik::MatchStatistics*> selected;
  for (const Quorvik::MatchStatistics& m : ChunkMatches()) selected.push_back(&m);
  return selected;
}

constexpr std::u16string_view kName = u"Bench Player";
constexpr std::u16string_view kId = u"da39a3ee5e6b4b0d3255bfef95601890afd80709";

// The way before: the chunk copied out of the selection, its JSON text, then
// the form of that text.
std::string FormViaJsonText(const std::vector<const Quorvik::MatchStatistics*>& selected) {
  std::vector<Quorvik::MatchStatistics> chunk;
  chunk.reserve(selected.size());
  for (const Quorvik::MatchStatistics* m : selected) chunk.push_back(*m);
  return Quorvik::EncodeUploadForm(kName, kId, Quorvik::SourceGenerationContext::Serialize(chunk));
}

void BM_Form_ChunkOnePass(benchmark::State& state) {
  const std::vector<const Quorvik::MatchStatistics*> selected = ChunkSelection();
  const std::span<const Quorvik::MatchStatistics* const> view(selected);
  if (Quorvik::EncodeUploadForm(kName, kId, view) != FormViaJsonText(selected)) {
    state.SkipWithError("the one-pass form differs from the form of the JSON text");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::string form = Quorvik::EncodeUploadForm(kName, kId, view);
    bytes = form.size();
    benchmark::DoNotOptimize(form.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Form_ChunkOnePass);

void BM_Form_ChunkViaJsonText(benchmark::State& state) {
  const std::vector<const Quorvik::MatchStatistics*> selected = ChunkSelection();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string form = FormViaJsonText(selected);
    bytes = form.size();
    benchmark::DoNotOptimize(form.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Form_ChunkViaJsonText);

void BM_Form_CurlEscape(benchmark::State& state) {
  const std::string& json = ChunkJson();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    state.SkipWithError("curl_easy_init failed");
    return;
  }
  {
    char* form = curl_easy_escape(curl, json.data(), static_cast<int>(json.size()));
    std::string theirs(form);
    curl_free(form);
    for (size_t at = 0; (at = theirs.find("%20", at)) != std::string::npos; ++at) theirs.replace(at, 3, "+");
    if (theirs != Quorvik::EncodeFormText(Platform::Utf8ToUtf16(json))) {
      curl_easy_cleanup(curl);
      state.SkipWithError("curl's form differs from ours beyond \"+\" for \"%20\"");
      return;
    }
  }
  for (auto _ : state) {
    char* form = curl_easy_escape(curl, json.data(), static_cast<int>(json.size()));
    benchmark::DoNotOptimize(form);
    curl_free(form);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(json.size() * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Form_CurlEscape);

[[maybe_unused]] const bool registered = [] {
  AddComparison({.Order = 30,
                 .Row = "Form encoding of the chunk's JSON, from its bytes (via UTF-16): vs curl_easy_escape",
                 .Ours = "BM_Form_OursFromJsonBytes",
                 .Peer = "BM_Form_CurlEscape",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 31,
                 .Row = "  the encoding alone, from the UTF-16 text",
                 .Ours = "BM_Form_Ours",
                 .Peer = "BM_Form_CurlEscape",
                 .Limit = 0,
                 .Target = "-"});
  AddComparison({.Order = 32,
                 .Row = "Chunk's form, JSON written into it in one pass: vs copy + JSON text + form",
                 .Ours = "BM_Form_ChunkOnePass",
                 .Peer = "BM_Form_ChunkViaJsonText",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 33,
                 .Row = "  the one-pass form against the JSON text alone",
                 .Ours = "BM_Form_ChunkOnePass",
                 .Peer = "BM_Json_Ours",
                 .Limit = 0,
                 .Target = "-"});
  return true;
}();

}  // namespace
}  // namespace Bench
