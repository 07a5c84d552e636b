#pragma once
// A setting: a name and the stored text of its value. Values of any type are
// stored as text through the converters and read back as a requested type;
// one-dimensional arrays are stored as a list in braces such as {1,2,3}.
// Settings are shared objects (std::shared_ptr); equality is identity.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "config/configuration_element.h"
#include "config/errors.h"
#include "config/value.h"

namespace Ini {

namespace Detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// C++ values that ToValue wraps (scalars and std::vector of scalars); the
// dynamic Value / MaybeValue and texts have overloads of their own.
template <class T>
concept WrappableValue =
    !std::is_array_v<T> && !std::is_pointer_v<T> && !std::is_same_v<T, Value> && !std::is_same_v<T, MaybeValue> &&
    !std::is_same_v<T, std::nullopt_t> && !std::is_same_v<T, std::u16string_view>;
}  // namespace Detail

class Setting : public ConfigurationElement {
 public:
  // Makes a setting and stores the value as SetValue does; records the
  // current array separator. Raises MissingArgumentException naming "name"
  // for a none or empty name, and whatever SetValue raises; no setting is
  // made then.
  Setting(std::optional<std::u16string> name, const MaybeValue& value);
  Setting(std::optional<std::u16string> name, std::u16string_view text);
  template <Detail::WrappableValue T>
  Setting(std::optional<std::u16string> name, const T& value) : Setting(std::move(name), MaybeValue(ToValue(value))) {}
  // For the reader: a name at texts in its load (load_block.h) and right
  // after it the value text as stored (quote marks already removed); the
  // array separator is the current one.
  Setting(Detail::InLoadBlock tag, const char16_t* texts, size_t nameLength, size_t valueLength, char16_t separator)
      : ConfigurationElement(tag, texts, nameLength, valueLength),
        arraySizeStale_(true),
        storedArraySeparator_(separator) {}
  ~Setting() override;

  // The stored text of the value; never none, empty for no value.
  const std::u16string& ValueText() const { return *texts_.Optional(1); }
  // The same, without making a string of it.
  std::u16string_view ValueView() const { return texts_.View(1); }
  // The remembered element count (-1: no array), valid while the size is
  // not stale.
  int32_t StoredArraySize() const { return storedArraySize_; }
  // The array separator in force when the remembered size was validated.
  char16_t StoredArraySeparator() const { return storedArraySeparator_; }
  // Whether the remembered size must be counted again before it is read.
  bool ArraySizeStale() const { return arraySizeStale_; }

  // Stores a value as text: none as the empty text; a scalar as its
  // converter's text; a one-dimensional array as '{', the elements' output
  // texts joined by the array separator, and '}'. Raises the error of
  // CreateJaggedArraysNotSupportedEx for an array whose element type is an
  // array, ArgumentException for an array of more than one dimension that
  // holds elements, and whatever a converter raises; the setting is then
  // left unchanged.
  void SetValue(const MaybeValue& value);
  void SetValue(std::u16string_view text);
  template <Detail::WrappableValue T>
  void SetValue(const T& value) {
    SetValue(MaybeValue(ToValue(value)));
  }

  // Returns the value read as a T; for std::optional<U>, none for an empty
  // text. Raises InvalidOperationException for an array T ("To obtain an
  // array value, use GetValueArray() instead of GetValue().") and when the
  // stored text is an array ("The setting represents an array. Use
  // GetValueArray() to obtain its value."); SettingValueCastException when
  // the text does not convert; whatever a converter raises.
  template <class T>
  T GetValue() const {
    if constexpr (Detail::IsVector<T>::value) {
      ThrowArrayTargetRefused();
    } else {
      MaybeValue v = GetValue(TypeOf<T>());
      if constexpr (Detail::IsOptional<T>::value) {
        if (!v) return std::nullopt;
        return TypeOfImpl<typename T::value_type>::FromValue(*v);
      } else {
        return TypeOfImpl<T>::FromValue(*v);
      }
    }
  }

  // The same for a dynamic target type: none only for an optional target.
  MaybeValue GetValue(Type target) const;

  // Returns the value as text without its surrounding quote marks. Raises
  // InvalidOperationException when the stored text is an array.
  std::u16string StringValue() const;

  // Returns the number of elements when the stored text is an array, else
  // -1. Counts again only when the stored value or the array separator
  // changed since the last count.
  int32_t ArraySize() const;

  // Returns the number of elements of the stored text counted afresh, or -1
  // when it is no array.
  int32_t CalculateArraySize() const;

  // Returns the value for the text in the target type: for an optional type,
  // none for an empty text, else the underlying type's value. Raises
  // SettingValueCastException when the converter has no value for the text,
  // and whatever the converter raises.
  static MaybeValue CreateObjectFromString(std::u16string_view text, Type target);

  // Returns the text as it is written out: in quote marks when it holds a
  // blank, or a comment character while inline comments are read; unchanged
  // when raw values are written, or when it is already braced or quoted.
  static std::u16string GetValueForOutput(std::u16string_view text);

  // Returns (does not raise) the ArgumentException for an array whose
  // element type, given here, is itself an array type.
  static ArgumentException CreateJaggedArraysNotSupportedEx(Type elementType);

  // Returns the assignment line: name, "=" and the output form of the value.
  std::u16string GetStringExpression() const override;

 private:
  [[noreturn]] static void ThrowArrayTargetRefused();

  // The value's text is the second of the element's texts.
  // Declared smallest first, so that they fill the room the element leaves
  // after its last member: a setting takes 40 bytes.
  mutable bool arraySizeStale_ = false;
  mutable char16_t storedArraySeparator_ = u',';
  mutable int32_t storedArraySize_ = -1;
};

}  // namespace Ini
