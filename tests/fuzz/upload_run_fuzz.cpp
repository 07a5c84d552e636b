// Feeds arbitrary UTF-16 text (the input read as little-endian code units,
// lone surrogates included) to the run's text rules: the form encoding must
// give only its own ASCII characters and decode back to the text's UTF-8
// (a lone surrogate as U+FFFD), the console-safe text must hold no control
// character but tab, CR and LF, and the progress number must either parse
// to a value that reads back the same or be refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/upload_run.h"
#include "platform/utf.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case digits are not written
}

std::string DecodeForm(const std::string& encoded) {
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      Check(i + 2 < encoded.size());
      const int hi = HexValue(encoded[i + 1]), lo = HexValue(encoded[i + 2]);
      Check(hi >= 0 && lo >= 0);
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '.' || c == '_' || c == '~';
      Check(unreserved);
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = Platform::Utf16LeToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));

  Check(DecodeForm(Quorvik::EncodeFormText(text)) == Platform::Utf16ToUtf8(text));

  const std::u16string safe = Quorvik::ConsoleSafe(text);
  Check(safe.size() == text.size());
  for (size_t i = 0; i < safe.size(); ++i) {
    const char16_t c = safe[i];
    const bool lineEnd = c == u'\n' || (c == u'\r' && i + 1 < safe.size() && safe[i + 1] == u'\n');
    Check(!((c < 0x20 || (c >= 0x7F && c <= 0x9F)) && c != u'\t' && !lineEnd));
  }

  try {
    const int32_t value = Quorvik::ParseProgress(text);
    Check(Quorvik::ParseProgress(Platform::Utf8ToUtf16(std::to_string(value))) == value);
  } catch (const Quorvik::ProgressFormatError&) {
  }
  return 0;
}
