#include "app/upload_run.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "app/form_bytes.h"
#include "app/program.h"
#include "app/source_generation_context.h"
#include "platform/clock.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

// Removes every c from a text that is there.
void EraseAll(OptionalText& text, char16_t c) {
  const std::span<char16_t> units = text.Units();
  text.Truncate(static_cast<size_t>(std::remove(units.begin(), units.end(), c) - units.begin()));
}

}  // namespace

std::u16string TrimVersionAnswer(std::u16string_view answer) {
  auto strip = [&](char16_t c) {
    while (!answer.empty() && answer.front() == c) answer.remove_prefix(1);
    while (!answer.empty() && answer.back() == c) answer.remove_suffix(1);
  };
  strip(u'\r');
  strip(u'\n');
  return std::u16string(answer);
}

int32_t ParseProgress(std::u16string_view text) {
  const Platform::CultureSigns culture = Platform::CultureNumberSigns();
  return ParseProgress(text, Ini::IntegerSigns{culture.Negative, culture.Positive});
}

int32_t ParseProgress(std::u16string_view text, const Ini::IntegerSigns& cultureSigns) {
  const Ini::IntegerSigns signs[] = {{u"-", u"+"}, cultureSigns};
  const std::optional<Ini::IntegerText> parsed = Ini::ParseIntegerText(text, signs);
  if (!parsed) throw ProgressFormatError("it does not hold a number");
  const std::optional<int32_t> number = parsed->To<int32_t>();
  if (!number) throw ProgressFormatError("its number is outside the 32-bit range");
  return *number;
}

void CleanPlayerName(OptionalText& name) {
  if (!name || name->empty()) name = u"nullnameplayer";
  size_t size = name->size();
  while (size > 1 && (*name)[size - 1] == u'_') --size;
  name.Truncate(size);
  EraseAll(name, u'\\');
}

bool ProcessMatch(MatchStatistics& match) {
  if (!match.SawCompletion) return false;
  int32_t mostKills = 0;
  for (PlayerStatistics& player : match.Players) {
    mostKills = std::max(mostKills, player.Kills);
    CleanPlayerName(player.Name);
  }
  if (match.GameVersion) EraseAll(match.GameVersion, u'\0');
  match.GameMode = Program::ProcessGameMode(match.GameMode);
  return mostKills >= kLeastKills && match.LengthInSeconds >= kLeastSeconds;
}

namespace {

// Appends the form encoding of the bytes. The buffer is sized once for the
// most it can take (three characters a byte, and room for the last 4-byte
// copy) and cut to what was written.
void AppendFormBytes(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  const size_t start = out.size();
  out.resize(start + bytes.size() * 3 + 1);
  char* const first = out.data() + start;
  char* o = first;
  for (; p < end; ++p) o = PutFormByte(o, *p);
  out.resize(start + static_cast<size_t>(o - first));
}

// The form up to the JSON text's value.
std::string UploadFormHead(std::u16string_view name, std::u16string_view id) {
  return "name=" + EncodeFormText(name) + "&id=" + EncodeFormText(id) + "&json=";
}

}  // namespace

std::string EncodeFormText(std::u16string_view text) {
  // A text travels as its UTF-8 bytes (an unpaired surrogate as U+FFFD's),
  // each byte as the form writes it.
  std::string out;
  AppendFormBytes(out, Platform::Utf16ToUtf8(text));
  return out;
}

std::string EncodeFormBytes(std::string_view utf8) {
  std::string out;
  AppendFormBytes(out, utf8);
  return out;
}

std::string EncodeUploadForm(std::u16string_view name, std::u16string_view id, std::string_view json) {
  std::string out = UploadFormHead(name, id);
  AppendFormBytes(out, json);
  return out;
}

std::string EncodeUploadForm(std::u16string_view name, std::u16string_view id,
                             std::span<const MatchStatistics* const> matches) {
  return SourceGenerationContext::AppendFormEncoded(UploadFormHead(name, id), matches);
}

std::u16string ConsoleSafe(std::u16string_view text) {
  std::u16string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    char16_t& c = out[i];
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // A carriage return of its own sends the cursor back over the line
    // shown so far; only the one that ends a line with its line feed stays.
    const bool lineEnd = c == u'\n' || (c == u'\r' && i + 1 < out.size() && out[i + 1] == u'\n');
    if (control && c != u'\t' && !lineEnd) c = u'?';
  }
  return out;
}

}  // namespace Quorvik
