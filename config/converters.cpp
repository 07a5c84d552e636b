// The boolean, character, enumeration, text, integer and fallback
// converters, and the conversion error.
#include <charconv>
#include <exception>

#include "config/configuration.h"
#include "config/number_text.h"
#include "config/typed_converters.h"
#include "platform/utf.h"
#include "platform/hot_path.h"

namespace Ini {

// The type's full name, not the short one, goes into the message. The cause is moved in, and a
// null cause is allowed for callers that have no underlying error.
SettingValueCastException SettingValueCastException::Create(std::u16string_view text, Type type,
                                                            std::exception_ptr inner) {
  std::u16string message = u"Failed to convert value '";
  message += text;
  message += u"' to type ";
  message += type->FullName();
  message += u".";
  return SettingValueCastException(std::move(message), std::move(inner));
}

NoTextConversionException::NoTextConversionException(Type type)
    : Exception(u"The type " + type->FullName() + u" declares no conversion to and from text.") {}

// ---- Boolean ----------------------------------------------------------------

std::u16string BoolStringConverter::ConvertToString(const Value& value) const {
  return value.Get<bool>() ? u"True" : u"False";
}

// The whole text must equal one of the words once lowered, and nothing is trimmed: "Yes" gives
// true, while " yes" gives none.
MaybeValue BoolStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  // The invariant lower-case mapping sends no character other than A-Z to
  // a letter of these words, so an ASCII mapping compares the same.
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  static constexpr std::u16string_view kTrue[] = {u"true", u"on", u"yes", u"y", u"1"};
  static constexpr std::u16string_view kFalse[] = {u"false", u"off", u"no", u"n", u"0", u""};
  for (std::u16string_view w : kTrue)
    if (lower == w) return Value(Types::Boolean(), true);
  for (std::u16string_view w : kFalse)
    if (lower == w) return Value(Types::Boolean(), false);
  return std::nullopt;
}

// ---- Character ----------------------------------------------------------------

std::u16string CharStringConverter::ConvertToString(const Value& value) const {
  return std::u16string(1, value.Get<char16_t>());
}

// A character is one UTF-16 unit here. Text holding a surrogate pair has size 2 and gives none, as
// does a letter with a blank beside it.
MaybeValue CharStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  // Empty text reads as U+0000, but that value is written as one NUL unit, so it does not turn
  // back into empty text.
  if (text.empty()) return Value(Types::Char(), char16_t{0});
  if (text.size() != 1) return std::nullopt;
  return Value(Types::Char(), text[0]);
}

// ---- Enumeration ----------------------------------------------------------------

std::u16string EnumStringConverter::ConvertToString(const Value& value) const { return value.PlainText(); }

// Keeps what follows the last dot, so "Outer.Color.Red" becomes "Red". Blanks are trimmed only
// when there is a dot: "Color. Red" gives "Red", but " Red" keeps its blank and then matches no
// plain name.
std::u16string_view EnumStringConverter::RemoveTypeNames(std::u16string_view text) {
  const size_t dot = text.rfind(u'.');
  if (dot == std::u16string_view::npos) return text;
  return Platform::Trim(text.substr(dot + 1));
}

MaybeValue EnumStringConverter::TryConvertFromString(std::u16string_view text, Type targetType) const {
  // Only an enumeration can hold an enumeration value.
  if (!targetType->IsEnum()) return std::nullopt;
  // Empty text means the value 0, whether or not the enumeration has a member with that value.
  if (text.empty()) return Value(targetType, EnumValue{0});
  const std::u16string_view name = RemoveTypeNames(text);
  // Names are compared exactly, case included, and the first match wins. A number or a list such
  // as "Red, Blue" is not interpreted, only compared as a name.
  for (const EnumMember& m : targetType->Members())
    if (m.Name == name) return Value(targetType, EnumValue{m.Value});
  return std::nullopt;
}

// ---- Text ----------------------------------------------------------------

QUORVIK_HOT_PATH std::u16string_view StringStringConverter::RemoveQuoteMarks(std::u16string_view text) {
  // Strips the whole run of quote marks at each end, balanced or not, and keeps inner ones: ""a"b"
  // becomes a"b. The result is a view into the argument, so callers copy it while that text lives.
  const size_t first = text.find_first_not_of(u'"');
  // Empty text and text of quote marks alone end here. Past this point some other character
  // exists, so the second search finds one too and last is at least first.
  if (first == std::u16string_view::npos) return {};
  const size_t last = text.find_last_not_of(u'"');
  return text.substr(first, last - first + 1);
}

// Writing strips outer quote marks as reading does, so a value that holds them in memory is stored
// without them.
std::u16string StringStringConverter::ConvertToString(const Value& value) const {
  return std::u16string(RemoveQuoteMarks(value.Get<std::u16string>()));
}

MaybeValue StringStringConverter::TryConvertFromString(std::u16string_view text, Type) const {
  return Value(Types::String(), std::u16string(RemoveQuoteMarks(text)));
}

// ---- Integers ----------------------------------------------------------------

namespace Detail {

// The first call builds the converter map along with the culture, since both live in the same
// static object. The reference stays valid for as long as that object does.
const NumberFormatInfo& FormatCultureNumbers() { return Configuration::FormatCulture().NumberFormat; }

// Sign and magnitude come separately so that the lowest int64_t can be written: its magnitude,
// 9223372036854775808, fits only the unsigned type. A zero passed as negative would come out with
// a sign.
std::u16string FormatIntegerText(bool negative, uint64_t magnitude, const NumberFormatInfo& format) {
  // The largest uint64_t has 20 digits, so to_chars cannot run out of room and its error code
  // needs no test.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  std::u16string text = negative ? format.NegativeSign : std::u16string();
  for (const char* p = buffer; p != result.ptr; ++p) text.push_back(static_cast<char16_t>(*p));
  return text;
}

}  // namespace Detail

// ---- Fallback ----------------------------------------------------------------

namespace {
// Turns a missing conversion into an exception, so it must be called inside the callers' try
// blocks to be wrapped like a failed conversion.
const TextConversion& ConversionOf(Type type) {
  const TextConversion* conversion = type->Conversion();
  if (conversion == nullptr) throw NoTextConversionException(type);
  return *conversion;
}
}  // namespace

std::u16string FallbackStringConverter::ConvertToString(const Value& value) const {
  try {
    return ConversionOf(value.GetType()).ToText(value, Configuration::FormatCulture());
  } catch (...) {
    // current_exception has to be taken inside the handler, where the failure is still active, to
    // become the cause. The message uses PlainText because the type's own conversion has just
    // failed.
    throw SettingValueCastException::Create(value.PlainText(), value.GetType(), std::current_exception());
  }
}

MaybeValue FallbackStringConverter::TryConvertFromString(std::u16string_view text, Type targetType) const {
  return ConvertFromString(text, targetType);
}

MaybeValue FallbackStringConverter::ConvertFromString(std::u16string_view text, Type targetType) const {
  try {
    return ConversionOf(targetType).FromText(text, Configuration::FormatCulture());
  } catch (...) {
    throw SettingValueCastException::Create(text, targetType, std::current_exception());
  }
}

}  // namespace Ini
