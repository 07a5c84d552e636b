/*
 * Compares UTF-16 texts in place, without making copies. NamesMatch walks two names unit by unit,
 * while the two edge tests skip ignorable characters from opposite ends and let the first other
 * character decide.
 */
#include "config/text_compare.h"

#include "config/unicode_tables.h"
#include "platform/utf.h"

namespace Ini {

using Platform::CombineSurrogates;
using Platform::IsHighSurrogate;
using Platform::IsLowSurrogate;

bool NamesMatch(std::u16string_view stored, std::optional<std::u16string_view> sought) {
  // The equal sizes also keep the index into the sought name in range below.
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
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // A pair that is not ignorable cannot equal the single unit c, so it settles the answer.
      if (!Unicode::IsCollationIgnorable(CombineSurrogates(text[i], text[i + 1]))) return false;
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
    // Walking backwards meets the low surrogate first; n >= 2 keeps n - 2 from wrapping around.
    if (n >= 2 && IsLowSurrogate(text[n - 1]) && IsHighSurrogate(text[n - 2])) {
      if (!Unicode::IsCollationIgnorable(CombineSurrogates(text[n - 2], text[n - 1]))) return false;
      n -= 2;
      continue;
    }
    if (!Unicode::IsCollationIgnorable(text[n - 1])) return text[n - 1] == c;
    --n;
  }
  return false;
}

}  // namespace Ini
