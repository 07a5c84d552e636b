// Charsets other than the Unicode forms, through the Windows code page that
// carries the same character set (MultiByteToWideChar).
#include <windows.h>

#include <cstdlib>
#include <string>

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
      {"iso-8859-1", 28591},   {"latin1", 28591},       {"iso_8859-1", 28591},     {"l1", 28591},
      {"iso-8859-2", 28592},   {"iso-8859-3", 28593},
      {"iso-8859-4", 28594},   {"iso-8859-5", 28595},   {"iso-8859-6", 28596},     {"iso-8859-7", 28597},
      {"iso-8859-8", 28598},   {"iso-8859-9", 28599},   {"iso-8859-13", 28603},    {"iso-8859-15", 28605},
      {"koi8-r", 20866},       {"koi8-u", 21866},       {"shift_jis", 932},        {"shift-jis", 932},
      {"sjis", 932},           {"euc-jp", 20932},       {"iso-2022-jp", 50220},    {"gb2312", 936},
      {"gbk", 936},            {"gb18030", 54936},      {"big5", 950},             {"euc-kr", 949},
      {"ks_c_5601-1987", 949}, {"macintosh", 10000},    {"utf-7", 65000},          {"ibm437", 437},
  };
  for (const Alias& a : kAliases) {
    if (name == a.Name) return a.CodePage;
  }
  return NumberAfter(name, {"windows-", "cp", "ibm", "x-cp"});
}

// Converts bytes of a code page; false when they are not all valid in it.
bool Convert(std::string_view bytes, UINT codePage, std::u16string& out) {
  if (bytes.empty()) return true;
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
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
