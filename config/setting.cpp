/*
 * Turns values into stored text and back, and remembers how many elements an array text holds.
 * SetValue stores the text and either records the count or marks it stale. ArraySize scans the
 * text again when the count is stale or the configured separator has changed. GetValue asks
 * ArraySize first and converts only a text that is no array. The remembered count is mutable, so
 * even const reads can write to the setting.
 */
#include "config/setting.h"

#include <algorithm>

#include "config/configuration.h"
#include "config/converters.h"
#include "config/setting_array_enumerator.h"
#include "config/text_compare.h"
#include "config/typed_converters.h"
#include "platform/hot_path.h"

namespace Ini {
namespace {

constexpr char16_t kQuote = u'"';

std::u16string Quoted(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  out += kQuote;
  out += text;
  out += kQuote;
  return out;
}

}  // namespace

Setting::Setting(std::optional<std::u16string> name, const MaybeValue& value) : ConfigurationElement(std::move(name)) {
  SetValue(value);
  // SetValue may just have recorded a count made with this separator. Noting the separator here
  // keeps the first ArraySize call from discarding that count when the separator is not the
  // default ','.
  storedArraySeparator_ = Configuration::ArraySeparator();
}

Setting::Setting(std::optional<std::u16string> name, std::u16string_view text) : ConfigurationElement(std::move(name)) {
  SetValue(text);
  storedArraySeparator_ = Configuration::ArraySeparator();
}

QUORVIK_HOT_PATH Setting::~Setting() = default;

// A text stores what the text converter makes of it, by the converter's own
// rule but without building a dynamic value first: the reader stores every
// setting this way.
void Setting::SetValue(std::u16string_view text) {
  // Only stores the text; the elements are counted when ArraySize is first asked.
  texts_.Set(1, std::u16string(StringStringConverter::RemoveQuoteMarks(text)));
  arraySizeStale_ = true;
}

void Setting::SetValue(const MaybeValue& value) {
  if (!value) {
    texts_.Set(1, std::u16string());
    // An empty text is no array, so the answer -1 is known without a scan.
    storedArraySize_ = -1;
    arraySizeStale_ = false;
    return;
  }
  const Type type = value->GetType();
  if (!type->IsArray()) {
    // Convert first: a converter that raises leaves the setting as it was.
    std::u16string text = Configuration::FindTypeStringConverter(type).ConvertToString(*value);
    texts_.Set(1, std::move(text));
    arraySizeStale_ = true;
    return;
  }

  // The element type alone decides here, so an array of arrays is refused even when it is empty.
  // An empty array of several dimensions passes and is stored as {}.
  if (type->ElementType()->IsArray()) throw CreateJaggedArraysNotSupportedEx(type->ElementType());
  const ArrayValue& array = value->Array();
  if (type->Rank() > 1 && !array.Elements.empty())
    throw ArgumentException(u"Only one-dimensional arrays can be stored in a setting; the array of type '" +
                            type->Name() + u"' has " + Platform::U16(std::to_string(type->Rank())) + u" dimensions.");

  const char16_t separator = Configuration::ArraySeparator();
  // Built in a local text and stored only after the last element converted, so a converter that
  // raises midway leaves the old value and count in place.
  std::u16string text(1, u'{');
  for (size_t i = 0; i < array.Elements.size(); ++i) {
    const Value& element = array.Elements[i];
    if (i > 0) text += separator;
    // Each element is converted by its own type, then quoted where needed: with raw values off and
    // ',' as separator, the texts a and b c give {a,"b c"}.
    text += GetValueForOutput(Configuration::FindTypeStringConverter(element.GetType()).ConvertToString(element));
  }
  text += u'}';
  texts_.Set(1, std::move(text));
  storedArraySize_ = static_cast<int32_t>(array.Elements.size());
  arraySizeStale_ = false;
}

void Setting::ThrowArrayTargetRefused() {
  throw InvalidOperationException(u"To obtain an array value, use GetValueArray() instead of GetValue().");
}

MaybeValue Setting::GetValue(Type target) const {
  if (target->IsArray()) ThrowArrayTargetRefused();
  // An empty array has size 0 and is refused too; only -1 means a single value.
  if (ArraySize() >= 0)
    throw InvalidOperationException(u"The setting represents an array. Use GetValueArray() to obtain its value.");
  return CreateObjectFromString(ValueView(), target);
}

std::u16string Setting::StringValue() const {
  const std::u16string text = GetValue<std::u16string>();
  return std::u16string(StringStringConverter::RemoveQuoteMarks(text));
}

int32_t Setting::ArraySize() const {
  const char16_t separator = Configuration::ArraySeparator();
  // The same text can count differently under another separator: {1,2,3} has three elements with
  // ',' but one with ';'.
  if (separator != storedArraySeparator_) {
    storedArraySeparator_ = separator;
    arraySizeStale_ = true;
  }
  if (arraySizeStale_) {
    storedArraySize_ = CalculateArraySize();
    arraySizeStale_ = false;
  }
  return storedArraySize_;
}

int32_t Setting::CalculateArraySize() const {
  SettingArrayEnumerator scanner(ValueView(), Configuration::ArraySeparator());
  int32_t count = 0;
  while (scanner.Next()) ++count;
  // A scan can fail after some elements were counted: {1,,2} reaches 1, then the empty second
  // element makes the result -1. {} is well formed and gives 0.
  return scanner.WellFormed() ? count : -1;
}

MaybeValue Setting::CreateObjectFromString(std::u16string_view text, Type target) {
  if (target->IsOptional()) {
    if (text.empty()) return std::nullopt;
    // Unwrapped so that both the converter lookup and the exception use the underlying type. For a
    // target that is not optional, an empty text goes to the converter like any other.
    target = target->ElementType();
  }
  MaybeValue result = Configuration::FindTypeStringConverter(target).TryConvertFromString(text, target);
  if (!result) throw SettingValueCastException::Create(text, target);
  return result;
}

std::u16string Setting::GetValueForOutput(std::u16string_view text) {
  if (Configuration::WriteRawValues()) return std::u16string(text);
  // Must come before the blank test: {1, 2} holds a blank and would otherwise be put in quote
  // marks as a whole.
  if (StartsWithIgnoringIgnorables(text, u'{') && EndsWithIgnoringIgnorables(text, u'}')) return std::u16string(text);
  if (StartsWithIgnoringIgnorables(text, kQuote) && EndsWithIgnoringIgnorables(text, kQuote))
    return std::u16string(text);
  if (text.find(u' ') != std::u16string_view::npos) return Quoted(text);
  if (!Configuration::SkipInlineComments()) {
    const auto& commentChars = Configuration::CommentChars();
    if (std::any_of(text.begin(), text.end(), [&](char16_t c) {
          return std::find(commentChars.begin(), commentChars.end(), c) != commentChars.end();
        }))
      return Quoted(text);
  }
  return std::u16string(text);
}

ArgumentException Setting::CreateJaggedArraysNotSupportedEx(Type elementType) {
  // Goes down through all levels, so an array of arrays of int ends at int and the message can
  // name both types.
  Type inner = elementType;
  while (inner->IsArray()) inner = inner->ElementType();
  return ArgumentException(u"Jagged arrays are not supported. The type you have specified is '" + elementType->Name() +
                           u"', but '" + inner->Name() + u"' was expected.");
}

}  // namespace Ini
