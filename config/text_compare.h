#pragma once
// The two ways the INI library compares texts: names ordinally ignoring case,
// and the culture-style prefix and suffix tests that decide whether a value
// is already braced or quoted for output.

#include <optional>
#include <string_view>

namespace Ini {

// Returns whether a stored name and a sought name are equal ordinally,
// ignoring case: the same number of UTF-16 code units, and equal units after
// each is mapped by the Unicode simple upper-case mapping (no culture rules,
// no length-changing folding: a sharp s never matches "SS"). A sought name
// that is none matches nothing.
bool NamesMatch(std::u16string_view stored, std::optional<std::u16string_view> sought);

// Returns whether the text's first character that collation does not ignore
// entirely is c (so a soft hyphen or zero-width space before it does not
// count). False for an empty text or one of ignorable characters only.
bool StartsWithIgnoringIgnorables(std::u16string_view text, char16_t c);

// Returns whether the text's last character that collation does not ignore
// entirely is c.
bool EndsWithIgnoringIgnorables(std::u16string_view text, char16_t c);

}  // namespace Ini
