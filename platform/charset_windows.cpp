// Charsets other than the Unicode forms, through the Windows code page that
// carries the same character set (MultiByteToWideChar).
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/charset_legacy.h"
#include "platform/utf.h"

namespace Platform {
namespace {

// The digits at the end of a name after one of the prefixes ("windows-1251",
// "cp866", "ibm850"), 0 when the name is not of that form.
UINT NumberAfter(const std::string& name, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    const std::string p(prefix);
    if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) {
      const std::string digits = name.substr(p.size());
      if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5) return 0;
      return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
    }
  }
  return 0;
}

// The Windows code page of a MIME charset name, 0 when there is none.
UINT CodePageOf(const std::string& name) {
  struct Alias {
    const char* Name;
    UINT CodePage;
  };
  static constexpr Alias kAliases[] = {
      {"iso-8859-1", 28591},  {"latin1", 28591},      {"iso_8859-1", 28591},
      {"l1", 28591},          {"iso-8859-2", 28592},  {"iso-8859-3", 28593},
      {"iso-8859-4", 28594},  {"iso-8859-5", 28595},  {"iso-8859-6", 28596},
      {"iso-8859-7", 28597},  {"iso-8859-8", 28598},  {"iso-8859-9", 28599},
      {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"koi8-r", 20866},
      {"koi8-u", 21866},      {"shift_jis", 932},     {"shift-jis", 932},
      {"sjis", 932},          {"euc-jp", 20932},      {"iso-2022-jp", 50220},
      {"gb2312", 936},        {"gbk", 936},           {"gb18030", 54936},
      {"big5", 950},          {"euc-kr", 949},        {"ks_c_5601-1987", 949},
      {"macintosh", 10000},   {"utf-7", 65000},       {"ibm437", 437},
  };
  for (const Alias& a : kAliases) {
    if (name == a.Name) return a.CodePage;
  }
  return NumberAfter(name, {"windows-", "cp", "ibm", "x-cp"});
}

// The bytes that a single-byte code page leaves undefined, in the charset's
// published mapping. Windows maps most of them to the control or
// private-use character of the same number and accepts them as valid, which
// would show a control character (or nothing) for a byte that means
// nothing; they become U+FFFD like every other invalid byte.
std::string_view UndefinedBytes(UINT codePage) {
  using namespace std::string_view_literals;
  switch (codePage) {
    case 874:
      return "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
             "\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF"sv;
    case 1250: return "\x81\x83\x88\x90\x98"sv;
    case 1251: return "\x98"sv;
    case 1252: return "\x81\x8D\x8F\x90\x9D"sv;
    case 1253: return "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F\xAA\xD2\xFF"sv;
    case 1254: return "\x81\x8D\x8E\x8F\x90\x9D\x9E"sv;
    case 1255: return "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF"sv;
    case 1257: return "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F\xA1\xA5"sv;
    case 1258: return "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E"sv;
    case 28593: return "\xA5\xAE\xBE\xC3\xD0\xE3\xF0"sv;
    case 28596:
      return "\xA1\xA2\xA3\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAE\xAF\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBC"
             "\xBD\xBE\xC0\xDB\xDC\xDD\xDE\xDF\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"sv;
    case 28597: return "\xAE\xD2\xFF"sv;
    case 28598:
      return "\xA1\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5"
             "\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xFB\xFC\xFF"sv;
    default: return {};
  }
}

// Converts bytes of a code page; false when they are not all valid in it.
bool Convert(std::string_view bytes, UINT codePage, std::u16string& out) {
  if (bytes.empty()) return true;
  const int n =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  out.append(text.begin(), text.end());
  return true;
}

// Decodes bytes of a code page; a byte sequence the code page does not
// allow (or one cut off at the end) becomes U+FFFD and decoding goes on
// after its first byte, as the system's own substitutes (a middle dot, a
// question mark) would hide the fault.
std::u16string DecodeCodePage(std::string_view bytes, UINT codePage) {
  const std::string_view undefined = UndefinedBytes(codePage);
  if (!undefined.empty()) {
    // A single-byte code page: one character per byte.
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
      if (undefined.find(byte) != std::string_view::npos || !Convert(std::string_view(&byte, 1), codePage, text)) {
        text.push_back(u'\uFFFD');
      }
    }
    return text;
  }
  std::u16string text;
  if (Convert(bytes, codePage, text)) return text;
  text.clear();
  CPINFO info{};
  if (!GetCPInfo(codePage, &info) || info.MaxCharSize > 2) {
    // Sequences longer than two bytes or with shift states: the system's own
    // conversion, substitutes and all.
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return std::u16string(wide.begin(), wide.end());
  }
  size_t i = 0;
  while (i < bytes.size()) {
    const bool lead = info.MaxCharSize == 2 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i]));
    const size_t width = lead && i + 1 < bytes.size() ? 2 : 1;
    if ((lead && width == 1) || !Convert(bytes.substr(i, width), codePage, text)) {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    i += width;
  }
  return text;
}

}  // namespace

std::optional<std::u16string> DecodeLegacyCharset(std::string_view bytes, const std::string& name) {
  if (name == "us-ascii" || name == "ascii") {
    // Seven bits; a byte above 0x7F is not ASCII at all (some code page
    // tables would silently drop its top bit).
    std::u16string text;
    text.reserve(bytes.size());
    for (char c : bytes) text.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD');
    return text;
  }
  const UINT codePage = CodePageOf(name);
  if (codePage == 0 || !IsValidCodePage(codePage)) return std::nullopt;
  return DecodeCodePage(bytes, codePage);
}

}  // namespace Platform
