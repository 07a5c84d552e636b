// The JSON form of one chunk (200 matches of 8 players): our writer against
// RapidJSON's Writer and nlohmann::json's dump, both set to escape every
// non-ASCII character as \u escapes.
//
// The peers know no date-time, so they are handed each match's date-time
// text ready-made (written once, before the timed loops, by the same clock
// routines our writer uses), while ours formats its dates inside the loop;
// their output is the same document but for their own escaping of the HTML
// characters (they leave & ' + < > ` as they are) and nlohmann's lower-case
// hexadecimal digits. nlohmann's build plus dump is the headline: what a
// user who has the match records would do with that library per chunk.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/source_generation_context.h"
#include "bench/comparison.h"
#include "bench/sample_data.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

#if __has_include(<rapidjson/writer.h>)
#define QUORVIK_BENCH_RAPIDJSON 1
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif
#if __has_include(<nlohmann/json.hpp>)
#define QUORVIK_BENCH_NLOHMANN 1
#include <nlohmann/json.hpp>
#endif

namespace Bench {
namespace {

constexpr size_t kChunk = 200;
constexpr int kPlayers = 8;

const std::vector<Quorvik::MatchStatistics>& Chunk() {
  static const std::vector<Quorvik::MatchStatistics> matches = SampleMatches(kChunk, kPlayers);
  return matches;
}

// The date-time text of the upload form (without quotation marks), for the
// peers. Returns its length.
template <class Char>
size_t FormatDateTime(Platform::DateTime value, Char* out) {
  const Platform::CivilTime c = Platform::ToCivil(value.Ticks());
  char text[48];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                        c.Second);
  if (c.Fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(c.Fraction));
    int d = 7;
    while (digits[d - 1] == '0') --d;
    text[n++] = '.';
    std::memcpy(text + n, digits, static_cast<size_t>(d));
    n += d;
  }
  if (value.Kind() == Platform::DateTimeKind::Utc) {
    text[n++] = 'Z';
  } else if (value.Kind() != Platform::DateTimeKind::Unspecified) {
    long long minutes = Platform::OffsetForLocal(value.Ticks(), value.Kind() == Platform::DateTimeKind::LocalDaylight) /
                        Platform::TicksPerMinute;
    const char sign = minutes < 0 ? '-' : '+';
    if (minutes < 0) minutes = -minutes;
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%c%02lld:%02lld", sign, minutes / 60,
                       minutes % 60);
  }
  for (int i = 0; i < n; ++i) out[i] = static_cast<Char>(text[i]);
  return static_cast<size_t>(n);
}

// The date-time texts of the chunk's matches, in order, for the peers.
const std::vector<std::string>& ChunkDates() {
  static const std::vector<std::string> dates = [] {
    std::vector<std::string> out;
    for (const Quorvik::MatchStatistics& m : Chunk()) {
      char text[48];
      out.emplace_back(text, FormatDateTime(m.DateAndTime, text));
    }
    return out;
  }();
  return dates;
}

// A JSON text with the escapes that differ between the writers undone: the
// HTML characters back to themselves (a quotation mark to its short escape)
// and the hexadecimal digits of \u escapes in upper case. Two writers that
// did the same work give the same normal form.
std::string Normalised(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] == 'u' && i + 5 < json.size()) {
      std::string hex(json.substr(i + 2, 4));
      for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (hex == "0022") {
        out += "\\\"";
      } else if (hex == "0026" || hex == "0027" || hex == "002B" || hex == "003C" || hex == "003E" || hex == "0060") {
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
      } else {
        out += "\\u" + hex;
      }
      i += 5;
    } else if (json[i] == '\\' && i + 1 < json.size()) {
      out += json.substr(i, 2);
      ++i;
    } else {
      out += json[i];
    }
  }
  return out;
}

// Stops a peer's benchmark whose document is not ours, escapes aside.
bool SameDocument(benchmark::State& state, std::string_view peer) {
  static const std::string ours = Normalised(Quorvik::SourceGenerationContext::Serialize(Chunk()));
  if (Normalised(peer) == ours) return true;
  state.SkipWithError("the peer's document differs from ours");
  return false;
}

void BM_Json_Ours(benchmark::State& state) {
  const auto& matches = Chunk();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = Quorvik::SourceGenerationContext::Serialize(matches);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Json_Ours);

#ifdef QUORVIK_BENCH_RAPIDJSON
// Source text UTF-16 (the records' own), target ASCII: RapidJSON then writes
// every other character as \u escapes, surrogate pairs as two.
using RapidBuffer = rapidjson::GenericStringBuffer<rapidjson::ASCII<>>;
using RapidWriter = rapidjson::Writer<RapidBuffer, rapidjson::UTF16<char16_t>, rapidjson::ASCII<>>;

void RapidText(RapidWriter& w, const Quorvik::OptionalText& text) {
  if (!text) {
    w.Null();
    return;
  }
  w.String(text->data(), static_cast<rapidjson::SizeType>(text->size()));
}

template <size_t N>
void RapidKey(RapidWriter& w, const char16_t (&name)[N]) {
  w.Key(name, N - 1);
}

// The date-time texts as the writer's source encoding holds them.
const std::vector<std::u16string>& RapidDates() {
  static const std::vector<std::u16string> dates = [] {
    std::vector<std::u16string> out;
    for (const std::string& d : ChunkDates()) out.push_back(Platform::Utf8ToUtf16(d));
    return out;
  }();
  return dates;
}

void RapidChunk(RapidWriter& w, const std::vector<Quorvik::MatchStatistics>& matches,
                const std::vector<std::u16string>& dates) {
  w.StartArray();
  for (size_t i = 0; i < matches.size(); ++i) {
    const Quorvik::MatchStatistics& m = matches[i];
    w.StartObject();
    RapidKey(w, u"AverageFPS");
    w.Int(m.AverageFPS);
    RapidKey(w, u"DateAndTime");
    w.String(dates[i].data(), static_cast<rapidjson::SizeType>(dates[i].size()));
    RapidKey(w, u"GameID");
    w.Int(m.GameID);
    RapidKey(w, u"GameMode");
    RapidText(w, m.GameMode);
    RapidKey(w, u"GameVersion");
    RapidText(w, m.GameVersion);
    RapidKey(w, u"LengthInSeconds");
    w.Int(m.LengthInSeconds);
    RapidKey(w, u"MapIsCoop");
    w.Bool(m.MapIsCoop);
    RapidKey(w, u"MapName");
    RapidText(w, m.MapName);
    RapidKey(w, u"NumberOfHumanPlayers");
    w.Int(m.NumberOfHumanPlayers);
    RapidKey(w, u"SawCompletion");
    w.Bool(m.SawCompletion);
    RapidKey(w, u"IsValidForStar");
    w.Bool(m.IsValidForStar);
    RapidKey(w, u"Players");
    w.StartArray();
    for (const Quorvik::PlayerStatistics& p : m.Players) {
      w.StartObject();
      RapidKey(w, u"Name");
      RapidText(w, p.Name);
      RapidKey(w, u"Kills");
      w.Int(p.Kills);
      RapidKey(w, u"Losses");
      w.Int(p.Losses);
      RapidKey(w, u"Economy");
      w.Int(p.Economy);
      RapidKey(w, u"Score");
      w.Int(p.Score);
      RapidKey(w, u"Side");
      w.Int(p.Side);
      RapidKey(w, u"Team");
      w.Int(p.Team);
      RapidKey(w, u"AILevel");
      w.Int(p.AILevel);
      RapidKey(w, u"SawEnd");
      w.Bool(p.SawEnd);
      RapidKey(w, u"WasSpectator");
      w.Bool(p.WasSpectator);
      RapidKey(w, u"Won");
      w.Bool(p.Won);
      RapidKey(w, u"IsLocalPlayer");
      w.Bool(p.IsLocalPlayer);
      RapidKey(w, u"IsAI");
      w.Bool(p.IsAI);
      RapidKey(w, u"Color");
      w.Int(p.Color);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
}

void BM_Json_RapidJson(benchmark::State& state) {
  const auto& matches = Chunk();
  // The peer starts with room for the whole document, as ours does.
  const size_t capacity = Quorvik::SourceGenerationContext::Serialize(matches).size();
  {
    RapidBuffer buffer;
    RapidWriter writer(buffer);
    RapidChunk(writer, matches, RapidDates());
    if (!SameDocument(state, std::string_view(buffer.GetString(), buffer.GetSize()))) return;
  }
  const std::vector<std::u16string>& dates = RapidDates();
  size_t bytes = 0;
  for (auto _ : state) {
    RapidBuffer buffer(nullptr, capacity);
    RapidWriter writer(buffer);
    RapidChunk(writer, matches, dates);
    // Handed over as text, as ours is.
    std::string text(buffer.GetString(), buffer.GetSize());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Json_RapidJson);
#endif

#ifdef QUORVIK_BENCH_NLOHMANN
// ordered_json keeps the fixed property order; its texts are UTF-8.
nlohmann::ordered_json NlohmannText(const Quorvik::OptionalText& text) {
  if (!text) return nullptr;
  return Platform::Utf16ToUtf8(*text);
}

nlohmann::ordered_json NlohmannChunk(const std::vector<Quorvik::MatchStatistics>& matches,
                                     const std::vector<std::string>& dates) {
  nlohmann::ordered_json chunk = nlohmann::ordered_json::array();
  for (size_t i = 0; i < matches.size(); ++i) {
    const Quorvik::MatchStatistics& m = matches[i];
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["AverageFPS"] = m.AverageFPS;
    o["DateAndTime"] = dates[i];
    o["GameID"] = m.GameID;
    o["GameMode"] = NlohmannText(m.GameMode);
    o["GameVersion"] = NlohmannText(m.GameVersion);
    o["LengthInSeconds"] = m.LengthInSeconds;
    o["MapIsCoop"] = m.MapIsCoop;
    o["MapName"] = NlohmannText(m.MapName);
    o["NumberOfHumanPlayers"] = m.NumberOfHumanPlayers;
    o["SawCompletion"] = m.SawCompletion;
    o["IsValidForStar"] = m.IsValidForStar;
    nlohmann::ordered_json players = nlohmann::ordered_json::array();
    for (const Quorvik::PlayerStatistics& p : m.Players) {
      nlohmann::ordered_json q = nlohmann::ordered_json::object();
      q["Name"] = NlohmannText(p.Name);
      q["Kills"] = p.Kills;
      q["Losses"] = p.Losses;
      q["Economy"] = p.Economy;
      q["Score"] = p.Score;
      q["Side"] = p.Side;
      q["Team"] = p.Team;
      q["AILevel"] = p.AILevel;
      q["SawEnd"] = p.SawEnd;
      q["WasSpectator"] = p.WasSpectator;
      q["Won"] = p.Won;
      q["IsLocalPlayer"] = p.IsLocalPlayer;
      q["IsAI"] = p.IsAI;
      q["Color"] = p.Color;
      players.push_back(std::move(q));
    }
    o["Players"] = std::move(players);
    chunk.push_back(std::move(o));
  }
  return chunk;
}

// dump alone, of a document built beforehand: the peer's text writer, given
// every advantage (no model building, no UTF-16 to UTF-8 step in the loop).
void BM_Json_NlohmannDump(benchmark::State& state) {
  const nlohmann::ordered_json chunk = NlohmannChunk(Chunk(), ChunkDates());
  if (!SameDocument(state, chunk.dump(-1, ' ', true))) return;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = chunk.dump(-1, ' ', true);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Json_NlohmannDump);

// The model built from the records and then dumped: what a caller of that
// library would do per chunk.
void BM_Json_NlohmannBuildAndDump(benchmark::State& state) {
  const auto& matches = Chunk();
  const std::vector<std::string>& dates = ChunkDates();
  if (!SameDocument(state, NlohmannChunk(matches, dates).dump(-1, ' ', true))) return;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = NlohmannChunk(matches, dates).dump(-1, ' ', true);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<size_t>(state.iterations())));
}
BENCHMARK(BM_Json_NlohmannBuildAndDump);
#endif

[[maybe_unused]] const bool registered = [] {
  AddComparison({.Order = 20,
                 .Row = "JSON form, 200 matches: vs nlohmann build + dump (dates ready-made)",
                 .Ours = "BM_Json_Ours",
                 .Peer = "BM_Json_NlohmannBuildAndDump",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 21,
                 .Row = "JSON form, 200 matches: vs RapidJSON Writer (dates ready-made)",
                 .Ours = "BM_Json_Ours",
                 .Peer = "BM_Json_RapidJson",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  AddComparison({.Order = 22,
                 .Row = "JSON form, 200 matches: vs nlohmann dump (model prebuilt)",
                 .Ours = "BM_Json_Ours",
                 .Peer = "BM_Json_NlohmannDump",
                 .Limit = 1,
                 .Target = "faster (< 1)"});
  return true;
}();

}  // namespace
}  // namespace Bench
