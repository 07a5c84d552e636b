#pragma once
// Conversion between setting values and their stored text. Converters are
// reached through Configuration::FindTypeStringConverter; each is stateless
// and may be used from any number of threads at once.

#include <exception>
#include <string>
#include <string_view>

#include "config/errors.h"
#include "config/value.h"

namespace Ini {

class ITypeStringConverter {
 public:
  virtual ~ITypeStringConverter() = default;

  // Returns the text of a value of the kind the converter was found for.
  // The typed converters raise nothing; the fallback converter raises
  // SettingValueCastException when the value's type cannot be written.
  virtual std::u16string ConvertToString(const Value& value) const = 0;

  // Returns the value that the text (a setting's stored value text, possibly
  // empty) denotes, or none when the text cannot be read. The typed
  // converters raise nothing and, except the enumeration converter, return a
  // value of their own kind whatever targetType says; the fallback converter
  // raises SettingValueCastException instead of returning none for a text it
  // cannot read.
  virtual MaybeValue TryConvertFromString(std::u16string_view text, Type targetType) const = 0;
};

// The base of the typed converters, one per value kind T (EnumValue for the
// converter that serves every enumeration).
template <class T>
class TypeStringConverter : public ITypeStringConverter {};

// A value that cannot be converted to or from text for the requested type.
class SettingValueCastException final : public Exception {
 public:
  // Returns a new (not raised) error with the message
  // "Failed to convert value '<text>' to type <type's full name>." and the
  // given cause (null for none).
  static SettingValueCastException Create(std::u16string_view text, Type type, std::exception_ptr inner = nullptr);

 private:
  SettingValueCastException(std::u16string message, std::exception_ptr inner)
      : Exception(std::move(message), std::move(inner)) {}
};

// The cause inside a SettingValueCastException of the fallback converter
// when a type declares no text conversion.
class NoTextConversionException final : public Exception {
 public:
  explicit NoTextConversionException(Type type);
};

}  // namespace Ini
