#include "app/upload_run.h"

#include <algorithm>
#include <optional>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

bool IsUnreserved(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' ||
         c == U'.' || c == U'_' || c == U'~';
}

void AppendPercent(std::string& out, unsigned byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

void EraseAll(std::u16string& text, char16_t c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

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
  std::u16string& text = *name;
  while (text.size() > 1 && text.back() == u'_') text.pop_back();
  EraseAll(text, u'\\');
}

bool ProcessMatch(MatchStatistics& match) {
  if (!match.SawCompletion) return false;
  int32_t mostKills = 0;
  for (PlayerStatistics& player : match.Players) {
    mostKills = std::max(mostKills, player.Kills);
    CleanPlayerName(player.Name);
  }
  if (match.GameVersion) EraseAll(*match.GameVersion, u'\0');
  match.GameMode = Program::ProcessGameMode(match.GameMode);
  return mostKills >= kLeastKills && match.LengthInSeconds >= kLeastSeconds;
}

std::string EncodeFormText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Platform::ScalarAt scalar = Platform::NextScalar(text, i);
    i += scalar.Units;
    const char32_t c = scalar.Value;
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == U' ') {
      out.push_back('+');
    } else if (c < 0x80) {
      // The common case in JSON text: one byte, no UTF-8 to work out.
      AppendPercent(out, static_cast<unsigned>(c));
    } else {
      char bytes[4];
      const char* const end = Platform::PutUtf8(bytes, c);
      for (const char* b = bytes; b != end; ++b) AppendPercent(out, static_cast<unsigned char>(*b));
    }
  }
  return out;
}

std::string EncodeUploadForm(std::u16string_view name, std::u16string_view id, std::u16string_view json) {
  return "name=" + EncodeFormText(name) + "&id=" + EncodeFormText(id) + "&json=" + EncodeFormText(json);
}

std::u16string ConsoleSafe(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (control && c != u'\t' && c != u'\r' && c != u'\n') c = u'?';
  }
  return out;
}

}  // namespace Quorvik
