// Charsets other than the Unicode forms, through the C library's iconv.

#include <errno.h>
#include <iconv.h>

#include <string>

#include "platform/charset_legacy.h"
#include "platform/utf.h"

namespace Platform {
namespace {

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

std::optional<std::u16string> DecodeLegacyCharset(std::string_view bytes, const std::string& name) {
  if (name.empty()) return std::nullopt;
  return ViaIconv(bytes, name);
}

}  // namespace Platform
