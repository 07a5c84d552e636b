#pragma once
// Number and date-time texts of the INI library's converters. Internal.

#include <optional>
#include <string>
#include <string_view>

#include "config/culture.h"
#include "config/integer_text.h"
#include "config/value.h"

namespace Ini::Detail {

// Returns whether c is white space of the number texts (the integer, float
// and decimal styles): U+0009 to U+000D and U+0020, no other character.
bool IsNumberWhiteSpace(char16_t c);

// Takes the negative or positive sign at text[i], moving i past it: returns
// -1 or +1, or 0 (i unchanged) when no sign stands there. The negative sign
// is tried first; an empty sign text never matches.
int TakeSign(std::u16string_view text, size_t& i, const IntegerSigns& signs);
// The same with the culture's two signs.
int TakeSign(std::u16string_view text, size_t& i, const NumberFormatInfo& format);

// The general form: "NaN", "Infinity", "-Infinity", "0", "-0", or the
// shortest round-trip digits, in fixed notation unless the decimal exponent
// is at least max(digit count, limit) or -5 or less, where it is
// d.dddE+xx / d.dddE-xx. limit is 17 for doubles and 9 for singles.
std::u16string FormatGeneral(double value, const NumberFormatInfo& format);
std::u16string FormatGeneral(float value, const NumberFormatInfo& format);

// The decimal form: "-" for a negative non-zero value, the integer digits,
// and exactly Scale fraction digits after the decimal separator.
std::u16string FormatDecimal(const Decimal& value, const NumberFormatInfo& format);

// The float style, then the special words. None when the text is neither.
std::optional<double> ParseDouble(std::u16string_view text, const NumberFormatInfo& format);
std::optional<float> ParseSingle(std::u16string_view text, const NumberFormatInfo& format);

// The decimal style. None when the text has another form or its integer
// part does not fit in 96 bits.
std::optional<Decimal> ParseDecimal(std::u16string_view text, const NumberFormatInfo& format);

// The culture's general date-time form: short date pattern, a blank, long
// time pattern.
std::u16string FormatDateTime(DateTime value, const DateTimeFormatInfo& format);

// The general date-time parse. None when the text is no date-time.
std::optional<DateTime> ParseDateTime(std::u16string_view text, const DateTimeFormatInfo& format);

}  // namespace Ini::Detail
