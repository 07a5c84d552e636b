// Character sets named by MIME charsets: the Unicode forms are decoded here
// the same on every system; the others by the system (charset_*.cpp).
#include <string>

#include "platform/charset_legacy.h"
#include "platform/utf.h"

namespace Platform {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view DropMark(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark ? bytes.substr(mark.size()) : bytes;
}

}  // namespace

std::optional<std::u16string> DecodeCharset(std::string_view bytes, std::string_view charset) {
  using namespace std::string_view_literals;
  const std::string name = Lower(charset);
  if (name == "utf-8" || name == "utf8") return Utf8ToUtf16(DropMark(bytes, "\xEF\xBB\xBF"sv));
  if (name == "utf-16" || name == "utf-16le" || name == "unicode") return Utf16LeToUtf16(DropMark(bytes, "\xFF\xFE"sv));
  if (name == "utf-16be" || name == "unicodefffe") return Utf16BeToUtf16(DropMark(bytes, "\xFE\xFF"sv));
  if (name == "utf-32" || name == "utf-32le") return Utf32LeToUtf16(DropMark(bytes, "\xFF\xFE\x00\x00"sv));
  if (name == "utf-32be") return Utf32BeToUtf16(DropMark(bytes, "\x00\x00\xFE\xFF"sv));
  return DecodeLegacyCharset(bytes, name);
}

}  // namespace Platform
