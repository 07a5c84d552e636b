/*
 * Compares names one UTF-16 code unit at a time, and for the brace and quote tests looks for the
 * first or last character that collation does not ignore. Those tests walk inward from one end and
 * join surrogate pairs, so that ignorable characters above U+FFFF are skipped too.
 */
#include "config/text_compare.h"

#include "config/unicode_tables.h"

namespace Ini {
namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Needs a high and a low surrogate in that order: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
// U+1F600.
char32_t Combine(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

}  // namespace

bool NamesMatch(std::u16string_view stored, std::optional<std::u16string_view> sought) {
  if (!sought || stored.size() != sought->size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    const char16_t a = stored[i];
    const char16_t b = (*sought)[i];
    if (a != b && Unicode::SimpleUpperCase(a) != Unicode::SimpleUpperCase(b)) return false;
  }
  return true;
}

bool StartsWithIgnoringIgnorables(std::u16string_view text, char16_t c) {
  size_t i = 0;
  while (i < text.size()) {
    // Supplementary ignorables (tags, variation selectors) come as pairs.
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // A pair that is not ignorable settles the answer, as it cannot equal the single unit c.
      if (!Unicode::IsCollationIgnorable(Combine(text[i], text[i + 1]))) return false;
      i += 2;
      continue;
    }
    if (!Unicode::IsCollationIgnorable(text[i])) return text[i] == c;
    ++i;
  }
  return false;
}

bool EndsWithIgnoringIgnorables(std::u16string_view text, char16_t c) {
  size_t n = text.size();
  while (n > 0) {
    if (n >= 2 && IsLow(text[n - 1]) && IsHigh(text[n - 2])) {
      if (!Unicode::IsCollationIgnorable(Combine(text[n - 2], text[n - 1]))) return false;
      n -= 2;
      continue;
    }
    if (!Unicode::IsCollationIgnorable(text[n - 1])) return text[n - 1] == c;
    --n;
  }
  return false;
}

}  // namespace Ini
