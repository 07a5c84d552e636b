// The date-time, decimal, double and single converters: thin shells over the
// number and date-time texts, under the format culture.
#include "config/configuration.h"
#include "config/number_text.h"
#include "config/typed_converters.h"

namespace Ini {
namespace {
// Asks for the format culture on each call and keeps no copy, so every conversion here reads the
// setting as it stands then.
const DateTimeFormatInfo& Dates() { return Configuration::FormatCulture().DateTimeFormat; }
}  // namespace

std::u16string DateTimeStringConverter::ConvertToString(const Value& value) const {
  return Detail::FormatDateTime(value.Get<DateTime>(), Dates());
}

// Empty text is not a failure: it gives a default DateTime before the parser runs. The Type
// argument is ignored, and the result is tagged with this converter's own type.
MaybeValue DateTimeStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  if (text.empty()) return Value(Types::DateTime(), DateTime());
  if (auto d = Detail::ParseDateTime(text, Dates())) return Value(Types::DateTime(), *d);
  return std::nullopt;
}

std::u16string DecimalStringConverter::ConvertToString(const Value& value) const {
  return Detail::FormatDecimal(value.Get<Decimal>(), Detail::FormatCultureNumbers());
}

MaybeValue DecimalStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  // ParseDecimal refuses text without digits, so without this line an empty text would give none
  // instead of zero.
  if (text.empty()) return Value(Types::Decimal(), Decimal());
  if (auto d = Detail::ParseDecimal(text, Detail::FormatCultureNumbers())) return Value(Types::Decimal(), *d);
  return std::nullopt;
}

std::u16string DoubleStringConverter::ConvertToString(const Value& value) const {
  return Detail::FormatGeneral(value.Get<double>(), Detail::FormatCultureNumbers());
}

MaybeValue DoubleStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  if (text.empty()) return Value(Types::Double(), 0.0);
  if (auto d = Detail::ParseDouble(text, Detail::FormatCultureNumbers())) return Value(Types::Double(), *d);
  return std::nullopt;
}

std::u16string SingleStringConverter::ConvertToString(const Value& value) const {
  // Get<float> picks the single overload, so 0.1f is written as 0.1 and not with the longer digits
  // it has when widened to double.
  return Detail::FormatGeneral(value.Get<float>(), Detail::FormatCultureNumbers());
}

MaybeValue SingleStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  if (text.empty()) return Value(Types::Single(), 0.0f);
  // Parsing straight to float rounds once; a detour through double could round twice.
  if (auto f = Detail::ParseSingle(text, Detail::FormatCultureNumbers())) return Value(Types::Single(), *f);
  return std::nullopt;
}

}  // namespace Ini
