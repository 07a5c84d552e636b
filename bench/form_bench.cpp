// The form encoding of one chunk's JSON text (200 matches of 8 players), as
// the run posts it in the field "json": ours against libcurl's
// curl_easy_escape on the same text. libcurl writes a blank as %20 where
// ours writes "+"; the JSON text holds few blanks, so both write nearly the
// same bytes.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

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
  state.SetBytesProcessed(static_cast<int64_t>(json.size() * state.iterations()));
}
BENCHMARK(BM_Form_OursFromJsonBytes);

void BM_Form_CurlEscape(benchmark::State& state) {
  const std::string& json = ChunkJson();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    state.SkipWithError("curl_easy_init failed");
    return;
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
                 .Row = "Form encoding of the chunk's JSON: vs curl_easy_escape",
                 .Ours = "BM_Form_Ours",
                 .Peer = "BM_Form_CurlEscape",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 31,
                 .Row = "  the same from the JSON bytes (UTF-16 step included)",
                 .Ours = "BM_Form_OursFromJsonBytes",
                 .Peer = "BM_Form_CurlEscape",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  return true;
}();

}  // namespace
}  // namespace Bench
