#pragma once
// Dynamically typed values of the INI library: a value together with the
// identity of its type. Setting::SetValue, Setting::GetValue<T> and every
// converter speak this model.
//
// Types are interned: one TypeInfo object exists per type for the life of the
// process, so a Type (a pointer to it) compares by identity.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/datetime.h"

namespace Ini {

using DateTime = Platform::DateTime;
using DateTimeKind = Platform::DateTimeKind;

// A 128-bit decimal floating-point number: a 96-bit unsigned coefficient
// (Hi:Mid:Lo), a sign and a scale from 0 to 28; the value is the coefficient
// divided by 10 to the power of the scale. 1.5 and 1.50 are equal values of
// different scale.
struct Decimal {
  uint32_t Lo = 0;
  uint32_t Mid = 0;
  uint32_t Hi = 0;
  bool Negative = false;
  uint8_t Scale = 0;
};
// Numeric equality (scale and the sign of zero do not matter).
bool operator==(const Decimal& a, const Decimal& b);

// GCC's -Wshadow counts the scoped enumerator DateTime as hiding the class
// of that name, which it cannot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class TypeKind : uint8_t {
  Boolean,
  Byte,
  Char,
  DateTime,
  Decimal,
  Double,
  Enumeration,
  Int16,
  Int32,
  Int64,
  SByte,
  Single,
  String,
  UInt16,
  UInt32,
  UInt64,
  Optional,  // holds a value of the underlying type, or nothing
  Array,     // elements of the element type, one or more dimensions
  Other,     // any caller type; only the fallback converter serves it
};
#pragma GCC diagnostic pop

class TypeInfo;
using Type = const TypeInfo*;

struct EnumMember {
  std::u16string Name;
  int64_t Value = 0;
};

class Value;
class Culture;

// How a caller type (TypeKind::Other) turns into text and back under a
// culture. Either direction may raise any exception: the fallback converter
// wraps it in SettingValueCastException.
class TextConversion {
 public:
  virtual ~TextConversion() = default;
  virtual std::u16string ToText(const Value& value, const Culture& culture) const = 0;
  // Returns none when the conversion has no value for the text.
  virtual std::optional<Value> FromText(std::u16string_view text, const Culture& culture) const = 0;
};

class TypeInfo {
 public:
  TypeKind Kind() const { return kind_; }
  bool IsEnum() const { return kind_ == TypeKind::Enumeration; }
  bool IsArray() const { return kind_ == TypeKind::Array; }
  bool IsOptional() const { return kind_ == TypeKind::Optional; }
  // Namespace-qualified name, as the conversion error shows it.
  const std::u16string& FullName() const { return fullName_; }
  // Name without namespace; an array's is its element's followed by [].
  const std::u16string& Name() const { return name_; }
  // The element type of an array, the underlying type of an optional type;
  // null for every other kind.
  Type ElementType() const { return element_; }
  // Number of dimensions of an array type; 0 for other kinds.
  int Rank() const { return rank_; }
  // The members of an enumeration type, in declaration order.
  const std::vector<EnumMember>& Members() const { return members_; }
  // The text conversion of a caller type, or null when it declared none.
  const TextConversion* Conversion() const { return conversion_.get(); }

  // Types are made by the functions of Types; a TypeInfo made elsewhere is
  // a type of its own that equals no other (it never finds a typed
  // converter, even when its kind is a built-in one).
  TypeInfo(TypeKind kind, std::u16string fullName, std::u16string name, Type element, int rank,
           std::vector<EnumMember> members, std::shared_ptr<const TextConversion> conversion)
      : kind_(kind),
        fullName_(std::move(fullName)),
        name_(std::move(name)),
        element_(element),
        rank_(rank),
        members_(std::move(members)),
        conversion_(std::move(conversion)) {}
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

 private:
  TypeKind kind_;
  std::u16string fullName_;
  std::u16string name_;
  Type element_;
  int rank_;
  std::vector<EnumMember> members_;
  std::shared_ptr<const TextConversion> conversion_;
};

// The built-in types and the ways to make the others. Every function returns
// the same Type for the same arguments, except Enumeration and Other, each
// call of which makes a new type. All of them may be called from any thread;
// a Type lives until the process ends.
//
// Names: a built-in kind's full and short name are the same word: "Boolean",
// "Byte", "Char", "DateTime", "Decimal", "Double", "Int16", "Int32", "Int64",
// "SByte", "Single", "String", "UInt16", "UInt32", "UInt64". An optional
// type is "Optional<" + the underlying name + ">", an array type the element
// name followed by "[]" (one dimension) or "[,]", "[,,]", ... (more).
namespace Types {
Type Boolean();
Type Byte();
Type Char();
Type DateTime();
Type Decimal();
Type Double();
Type Int16();
Type Int32();
Type Int64();
Type SByte();
Type Single();
Type String();
Type UInt16();
Type UInt32();
Type UInt64();
Type OptionalOf(Type underlying);
// rank must be 1 or more.
Type ArrayOf(Type element, int rank = 1);
// The one type that stands for every enumeration (named "Enum"): the key of
// the converter map's enumeration entry. It has no members.
Type AnyEnumeration();
// fullName may be namespace-qualified ("My.Color"); the short name is the
// part after the last ".".
Type Enumeration(std::u16string fullName, std::vector<EnumMember> members);
// A caller type served by the fallback converter through its conversion;
// a null conversion makes every fallback conversion of it fail.
Type Other(std::u16string fullName, std::shared_ptr<const TextConversion> conversion);
}  // namespace Types

struct EnumValue {
  int64_t Number = 0;
};

class Value;
struct ArrayValue {
  // One length per dimension; Elements are in row-major order.
  std::vector<size_t> Lengths;
  std::vector<Value> Elements;
};

class Value {
 public:
  using Payload = std::variant<bool, uint8_t, char16_t, Ini::DateTime, Ini::Decimal, double, EnumValue, int16_t,
                               int32_t, int64_t, int8_t, float, std::u16string, uint16_t, uint32_t, uint64_t,
                               std::shared_ptr<const ArrayValue>, std::any>;

  // The payload must match the type's kind (an array's is ArrayValue, a
  // caller type's std::any).
  Value(Type type, Payload payload) : type_(type), payload_(std::move(payload)) {}

  Type GetType() const { return type_; }
  const Payload& Data() const { return payload_; }
  template <class T>
  const T& Get() const {
    return std::get<T>(payload_);
  }
  const ArrayValue& Array() const { return *std::get<std::shared_ptr<const ArrayValue>>(payload_); }

  // The value's own plain text form: "True"/"False", the character, the
  // text, an enumeration member's name (the first declared when several
  // share the value; its decimal number when none has it), numbers and
  // date-times as their converters write them under the invariant culture,
  // and for an array or a caller type the type's full name.
  std::u16string PlainText() const;

 private:
  Type type_;
  Payload payload_;
};

// None: no value at all, distinct from every value and from the empty text.
using MaybeValue = std::optional<Value>;

// ---- Mapping C++ types to library types -------------------------------
//
// Built-in kinds map directly; std::optional<T> is the optional type over T;
// std::vector<T> a one-dimensional array of T. A caller's enumeration or other
// type takes part by specialising CustomType<T> with
//   static Type Get();                 // made once, e.g. in a function static
//   static Value ToValue(const T&);
//   static T FromValue(const Value&);

template <class T>
struct CustomType;

template <class T>
struct TypeOfImpl {
  static Type Get() { return CustomType<T>::Get(); }
  static Value ToValue(const T& v) { return CustomType<T>::ToValue(v); }
  static T FromValue(const Value& v) { return CustomType<T>::FromValue(v); }
};

#define INI_BUILTIN_TYPE(CppType, Func)                                   \
  template <>                                                             \
  struct TypeOfImpl<CppType> {                                            \
    static Type Get() { return Types::Func(); }                           \
    static Value ToValue(const CppType& v) { return Value(Get(), v); }    \
    static CppType FromValue(const Value& v) { return v.Get<CppType>(); } \
  };
INI_BUILTIN_TYPE(bool, Boolean)
INI_BUILTIN_TYPE(uint8_t, Byte)
INI_BUILTIN_TYPE(char16_t, Char)
INI_BUILTIN_TYPE(Ini::DateTime, DateTime)
INI_BUILTIN_TYPE(Ini::Decimal, Decimal)
INI_BUILTIN_TYPE(double, Double)
INI_BUILTIN_TYPE(int16_t, Int16)
INI_BUILTIN_TYPE(int32_t, Int32)
INI_BUILTIN_TYPE(int64_t, Int64)
INI_BUILTIN_TYPE(int8_t, SByte)
INI_BUILTIN_TYPE(float, Single)
INI_BUILTIN_TYPE(std::u16string, String)
INI_BUILTIN_TYPE(uint16_t, UInt16)
INI_BUILTIN_TYPE(uint32_t, UInt32)
INI_BUILTIN_TYPE(uint64_t, UInt64)
#undef INI_BUILTIN_TYPE

template <class T>
Type TypeOf() {
  return TypeOfImpl<T>::Get();
}

// An optional value is either none or a value of the underlying type: no
// Value ever has an optional type.
template <class T>
struct TypeOfImpl<std::optional<T>> {
  static Type Get() { return Types::OptionalOf(TypeOf<T>()); }
  static MaybeValue ToValue(const std::optional<T>& v) {
    if (!v) return std::nullopt;
    return TypeOfImpl<T>::ToValue(*v);
  }
  static std::optional<T> FromValue(const MaybeValue& v) {
    if (!v) return std::nullopt;
    return TypeOfImpl<T>::FromValue(*v);
  }
};

template <class T>
struct TypeOfImpl<std::vector<T>> {
  static Type Get() { return Types::ArrayOf(TypeOf<T>()); }
  static Value ToValue(const std::vector<T>& v) {
    auto array = std::make_shared<ArrayValue>();
    array->Lengths.push_back(v.size());
    array->Elements.reserve(v.size());
    for (const T& e : v) array->Elements.push_back(TypeOfImpl<T>::ToValue(e));
    return Value(Get(), std::shared_ptr<const ArrayValue>(std::move(array)));
  }
};

// Wraps a C++ value (a scalar or a std::vector of scalars) as a Value; a
// std::optional becomes a MaybeValue.
template <class T>
auto ToValue(const T& v) {
  return TypeOfImpl<T>::ToValue(v);
}

// Unwraps a value of TypeOf<T>() as a T (a MaybeValue for std::optional<T>).
// Raises std::bad_variant_access when the payload is of another kind.
template <class T, class V>
T FromValue(const V& v) {
  return TypeOfImpl<T>::FromValue(v);
}

// A base for CustomType<E> of a caller's enumeration E: only Get() is left
// to write, for example
//   template <> struct Ini::CustomType<Color> : Ini::EnumCustomType<Color> {
//     static Ini::Type Get() {
//       static const Ini::Type t = Ini::Types::Enumeration(u"My.Color", {{u"Red", 0}, {u"Green", 1}});
//       return t;
//     }
//   };
template <class E>
struct EnumCustomType {
  static Value ToValue(const E& e) { return Value(CustomType<E>::Get(), EnumValue{static_cast<int64_t>(e)}); }
  static E FromValue(const Value& v) { return static_cast<E>(v.Get<EnumValue>().Number); }
};

}  // namespace Ini
