#pragma once
// The library's own converters. Internal: callers reach them only through
// Configuration::FindTypeStringConverter; the tests name them directly.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "config/converters.h"
#include "config/culture.h"
#include "config/integer_text.h"

namespace Ini {

class BoolStringConverter final : public TypeStringConverter<bool> {
 public:
  // "True" or "False".
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as false; otherwise the text, lower-cased, must be
  // one of true/on/yes/y/1 or false/off/no/n/0 exactly.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

class CharStringConverter final : public TypeStringConverter<char16_t> {
 public:
  // The character as a text of length one (NUL included).
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as NUL, a text of one code unit as that unit; a
  // longer text yields none.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

class EnumStringConverter final : public TypeStringConverter<EnumValue> {
 public:
  // The member's name, or the decimal number when no member has the value.
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as the target enumeration's zero; otherwise the
  // name that RemoveTypeNames leaves must equal a member's name exactly.
  // A target type that is no enumeration yields none for every text.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
  // Returns the part after the last "." trimmed of White_Space, or the whole
  // text unchanged when it holds no ".".
  static std::u16string_view RemoveTypeNames(std::u16string_view text);
};

class StringStringConverter final : public TypeStringConverter<std::u16string> {
 public:
  // The text less every quote mark at its start and at its end.
  std::u16string ConvertToString(const Value& value) const override;
  // The same removal; never none.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
  // Returns the text without every quote mark at its start and every quote
  // mark at its end (empty for a text of quote marks only). The one rule for
  // a stored text: Setting stores a text and reads StringValue with it too.
  static std::u16string_view RemoveQuoteMarks(std::u16string_view text);
};

class DateTimeStringConverter final : public TypeStringConverter<DateTime> {
 public:
  // "MM/dd/yyyy HH:mm:ss"; fraction and kind are not written.
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as 0001-01-01 00:00:00 (unspecified); otherwise
  // the general date-time parse; none when it rejects the text.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

class DecimalStringConverter final : public TypeStringConverter<Decimal> {
 public:
  // Plain digits with exactly Scale fraction digits; no sign for zero.
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as 0 (scale 0); otherwise the decimal style.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

class DoubleStringConverter final : public TypeStringConverter<double> {
 public:
  // The general form with at most 17 significant digits.
  std::u16string ConvertToString(const Value& value) const override;
  // The empty text reads as +0; otherwise the float style, then the
  // special words.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

class SingleStringConverter final : public TypeStringConverter<float> {
 public:
  // The general form with at most 9 significant digits.
  std::u16string ConvertToString(const Value& value) const override;
  // As the double converter, giving the single nearest the number.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
};

// The eight integer converters: one implementation, differing only in T.
namespace Detail {
// Writes the decimal digits of a magnitude, after the negative sign when
// negative is set.
std::u16string FormatIntegerText(bool negative, uint64_t magnitude, const NumberFormatInfo& format);
const NumberFormatInfo& FormatCultureNumbers();
}  // namespace Detail

template <class T>
class IntegerStringConverter final : public TypeStringConverter<T> {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8);

 public:
  // The decimal digits, after "-" when negative; no plus sign, group
  // separator, white space or leading zero.
  std::u16string ConvertToString(const Value& value) const override {
    const T v = value.Get<T>();
    if constexpr (std::is_signed_v<T>) {
      // Through unsigned arithmetic so that the smallest value has a magnitude.
      const uint64_t magnitude =
          v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
      return Detail::FormatIntegerText(v < 0, magnitude, Detail::FormatCultureNumbers());
    } else {
      return Detail::FormatIntegerText(false, static_cast<uint64_t>(v), Detail::FormatCultureNumbers());
    }
  }

  // The empty text reads as 0; otherwise the integer grammar, within T's
  // range (no wrapping or clamping); none for anything else.
  MaybeValue TryConvertFromString(std::u16string_view text, Type /*targetType*/) const override {
    if (text.empty()) return Value(TypeOf<T>(), T{0});
    const NumberFormatInfo& format = Detail::FormatCultureNumbers();
    const IntegerSigns signs[] = {{format.NegativeSign, format.PositiveSign}};
    const std::optional<IntegerText> parsed = ParseIntegerText(text, signs);
    if (!parsed) return std::nullopt;
    const std::optional<T> number = parsed->To<T>();
    if (!number) return std::nullopt;
    return Value(TypeOf<T>(), *number);
  }
};

using ByteStringConverter = IntegerStringConverter<uint8_t>;
using SByteStringConverter = IntegerStringConverter<int8_t>;
using Int16StringConverter = IntegerStringConverter<int16_t>;
using UInt16StringConverter = IntegerStringConverter<uint16_t>;
using Int32StringConverter = IntegerStringConverter<int32_t>;
using UInt32StringConverter = IntegerStringConverter<uint32_t>;
using Int64StringConverter = IntegerStringConverter<int64_t>;
using UInt64StringConverter = IntegerStringConverter<uint64_t>;

// The converter for every type without a typed converter: it writes and
// reads through the type's declared TextConversion under the format culture
// and reports every failure by raising SettingValueCastException with the
// cause as inner error.
class FallbackStringConverter final : public ITypeStringConverter {
 public:
  // Raises SettingValueCastException (value's plain text, value's type).
  std::u16string ConvertToString(const Value& value) const override;
  // ConvertFromString.
  MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const override;
  // Returns the conversion's value, or none when the conversion has none;
  // raises SettingValueCastException (text, target type) on any failure.
  MaybeValue ConvertFromString(std::u16string_view text, Type targetType) const;
};

}  // namespace Ini
