// Character sets named by MIME charsets: the Unicode forms are decoded here,
// everything else through the C library's iconv.

#include <errno.h>
#include <iconv.h>

#include <string>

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

// Converts to UTF-8 through iconv; a byte sequence the charset does not
// allow (or one cut off at the end) becomes U+FFFD and decoding goes on
// after its first byte.
std::optional<std::u16string> ViaIconv(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string utf8;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, static_cast<size_t>(out - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an invalid or incomplete sequence.
      utf8 += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // Flush any shift state the charset leaves open.
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  utf8.append(buffer, static_cast<size_t>(out - buffer));
  iconv_close(cd);
  return Utf8ToUtf16(utf8);
}

}  // namespace

std::optional<std::u16string> DecodeCharset(std::string_view bytes, std::string_view charset) {
  using namespace std::string_view_literals;
  const std::string name = Lower(charset);
  if (name == "utf-8" || name == "utf8") return Utf8ToUtf16(DropMark(bytes, "\xEF\xBB\xBF"sv));
  if (name == "utf-16" || name == "utf-16le" || name == "unicode")
    return Utf16LeToUtf16(DropMark(bytes, "\xFF\xFE"sv));
  if (name == "utf-16be" || name == "unicodefffe") return Utf16BeToUtf16(DropMark(bytes, "\xFE\xFF"sv));
  if (name == "utf-32" || name == "utf-32le") return Utf32LeToUtf16(DropMark(bytes, "\xFF\xFE\x00\x00"sv));
  if (name == "utf-32be") return Utf32BeToUtf16(DropMark(bytes, "\x00\x00\xFE\xFF"sv));
  if (name.empty()) return std::nullopt;
  return ViaIconv(bytes, name);
}

}  // namespace Platform
