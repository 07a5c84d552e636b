/*
 * Reads an integer text in one pass from left to right, with the caller's sign pairs as the one
 * thing that varies, and leaves the fit to a concrete type to IntegerText::To.
 */
#include "config/integer_text.h"

#include "config/number_text.h"

namespace Ini {

std::optional<IntegerText> ParseIntegerText(std::u16string_view text, std::span<const IntegerSigns> signs) {
  // NULs count only at the very end; cut them off first.
  const size_t end = text.find_last_not_of(u'\0');
  if (end == std::u16string_view::npos) return std::nullopt;
  text = text.substr(0, end + 1);
  size_t i = 0;
  while (i < text.size() && Detail::IsNumberWhiteSpace(text[i])) ++i;
  IntegerText result;
  for (const IntegerSigns& pair : signs) {
    if (const int sign = Detail::TakeSign(text, i, pair); sign != 0) {
      result.Negative = sign < 0;
      break;
    }
  }
  const size_t digitsStart = i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const uint64_t d = static_cast<uint64_t>(text[i] - u'0');
    // The test runs before the multiplication, which therefore cannot wrap: after
    // 1844674407370955161 a digit 5 still fits, a 6 does not. Once set, Overflow stays, while the
    // loop goes on so that the rest of the form is checked.
    if (result.Overflow || result.Magnitude > (UINT64_MAX - d) / 10) {
      result.Overflow = true;
      result.Magnitude = 0;
    } else {
      result.Magnitude = result.Magnitude * 10 + d;
    }
  }
  if (i == digitsStart) return std::nullopt;
  while (i < text.size() && Detail::IsNumberWhiteSpace(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return result;
}

}  // namespace Ini
