// Number texts: the general and decimal forms, the float and decimal
// reading styles. (Being filled in.)
#include "config/number_text.h"

#include <charconv>
#include <cstdio>

#include "platform/utf.h"

namespace Ini::Detail {

std::u16string FormatGeneral(double value, const NumberFormatInfo&) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Platform::U16(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}
std::u16string FormatGeneral(float value, const NumberFormatInfo&) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Platform::U16(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}
std::u16string FormatDecimal(const Decimal&, const NumberFormatInfo&) { return u"0"; }
std::optional<double> ParseDouble(std::u16string_view, const NumberFormatInfo&) { return std::nullopt; }
std::optional<float> ParseSingle(std::u16string_view, const NumberFormatInfo&) { return std::nullopt; }
std::optional<Decimal> ParseDecimal(std::u16string_view, const NumberFormatInfo&) { return std::nullopt; }
std::u16string FormatDateTime(DateTime value, const DateTimeFormatInfo&) {
  const Platform::CivilTime c = Platform::ToCivil(value.Ticks());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", c.Month, c.Day, c.Year, c.Hour,
                c.Minute, c.Second);
  return Platform::U16(buffer);
}
std::optional<DateTime> ParseDateTime(std::u16string_view, const DateTimeFormatInfo&) { return std::nullopt; }

}  // namespace Ini::Detail
