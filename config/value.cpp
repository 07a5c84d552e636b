/*
 * Creates the type objects whose addresses serve as type identity, compares decimals by numeric
 * value and renders a value as plain text. Built-in types are made on first use in function
 * statics. Optional and array types are looked up in one mutex-guarded registry, so equal
 * arguments give the same pointer, while each declared enumeration or caller type is a new object.
 * Plain text is chosen by the payload's C++ type and turns to the value's type only for member
 * names and full names.
 */
#include "config/value.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "config/culture.h"
#include "config/number_text.h"
#include "platform/utf.h"

namespace Ini {
namespace {

// A name without a dot comes back whole; "My.Color" gives "Color".
std::u16string AfterLastDot(const std::u16string& fullName) {
  const size_t dot = fullName.rfind(u'.');
  return dot == std::u16string::npos ? fullName : fullName.substr(dot + 1);
}

Type Builtin(TypeKind kind, const char16_t* name) {
  // Leaked on purpose: a Type must outlive every static that holds one.
  return new TypeInfo(kind, name, name, nullptr, 0, {}, nullptr);
}

// The types made at run time, kept for the life of the process.
struct Registry {
  std::mutex Lock;
  std::map<std::pair<Type, int>, Type> Optionals;  // rank 0 marks an optional
  std::map<std::pair<Type, int>, Type> Arrays;
  std::deque<Type> Declared;
};

// The registry is never destroyed, so code running during static destruction can still ask for
// types.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Rank 1 gives "[]" and rank 3 gives "[,,]". The rank must be at least 1, because rank - 1 becomes
// an unsigned length.
std::u16string ArraySuffix(int rank) { return u"[" + std::u16string(static_cast<size_t>(rank - 1), u',') + u"]"; }

// Strips trailing zeros of the coefficient so that equal values have equal
// parts: returns the coefficient limbs (low first) and the scale.
struct Normal {
  uint32_t Limb[3];
  int Scale;
  bool Zero;
};

Normal Normalize(const Decimal& d) {
  Normal n{{d.Lo, d.Mid, d.Hi}, d.Scale, d.Lo == 0 && d.Mid == 0 && d.Hi == 0};
  if (n.Zero) {
    n.Scale = 0;
    return n;
  }
  // 1.50 enters as coefficient 150, scale 2; one pass makes it 15, scale 1, and the next stops on
  // remainder 5.
  while (n.Scale > 0) {
    // Divide by ten when it leaves no remainder.
    uint32_t q[3];
    uint64_t rem = 0;
    // Long division from the high limb down. The remainder stays below 10, so each partial
    // quotient fits in 32 bits.
    for (int i = 2; i >= 0; --i) {
      const uint64_t cur = (rem << 32) | n.Limb[i];
      q[i] = static_cast<uint32_t>(cur / 10);
      rem = cur % 10;
    }
    // Leaves before the quotient is copied, so the limbs still match the scale.
    if (rem != 0) break;
    n.Limb[0] = q[0];
    n.Limb[1] = q[1];
    n.Limb[2] = q[2];
    --n.Scale;
  }
  return n;
}

}  // namespace

bool operator==(const Decimal& a, const Decimal& b) {
  const Normal x = Normalize(a), y = Normalize(b);
  // Zeros are settled before the sign is looked at, so -0.00 equals 0.
  if (x.Zero || y.Zero) return x.Zero && y.Zero;
  return a.Negative == b.Negative && x.Scale == y.Scale && x.Limb[0] == y.Limb[0] && x.Limb[1] == y.Limb[1] &&
         x.Limb[2] == y.Limb[2];
}

namespace Types {

#define INI_BUILTIN(Func, Kind)                               \
  Type Func() {                                               \
    static const Type t = Builtin(TypeKind::Kind, u"" #Kind); \
    return t;                                                 \
  }
INI_BUILTIN(Boolean, Boolean)
INI_BUILTIN(Byte, Byte)
INI_BUILTIN(Char, Char)
INI_BUILTIN(DateTime, DateTime)
INI_BUILTIN(Decimal, Decimal)
INI_BUILTIN(Double, Double)
INI_BUILTIN(Int16, Int16)
INI_BUILTIN(Int32, Int32)
INI_BUILTIN(Int64, Int64)
INI_BUILTIN(SByte, SByte)
INI_BUILTIN(Single, Single)
INI_BUILTIN(String, String)
INI_BUILTIN(UInt16, UInt16)
INI_BUILTIN(UInt32, UInt32)
INI_BUILTIN(UInt64, UInt64)
#undef INI_BUILTIN

Type AnyEnumeration() {
  static const Type t = new TypeInfo(TypeKind::Enumeration, u"Enum", u"Enum", nullptr, 0, {}, nullptr);
  return t;
}

Type OptionalOf(Type underlying) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  // A first request inserts a null slot, which is filled under the same lock, so two threads
  // cannot make two types for one key.
  Type& slot = r.Optionals[{underlying, 0}];
  if (slot == nullptr)
    slot = new TypeInfo(TypeKind::Optional, u"Optional<" + underlying->FullName() + u">",
                        u"Optional<" + underlying->Name() + u">", underlying, 0, {}, nullptr);
  return slot;
}

Type ArrayOf(Type element, int rank) {
  // Clamped before the lookup, so a rank below 1 shares the one-dimensional entry.
  if (rank < 1) rank = 1;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  // The element may itself be an array: rank 2 over "Int32[]" is named "Int32[][,]".
  Type& slot = r.Arrays[{element, rank}];
  if (slot == nullptr)
    slot = new TypeInfo(TypeKind::Array, element->FullName() + ArraySuffix(rank), element->Name() + ArraySuffix(rank),
                        element, rank, {}, nullptr);
  return slot;
}

Type Enumeration(std::u16string fullName, std::vector<EnumMember> members) {
  // Taken before fullName is moved into the new type.
  std::u16string name = AfterLastDot(fullName);
  Type t = new TypeInfo(TypeKind::Enumeration, std::move(fullName), std::move(name), nullptr, 0, std::move(members),
                        nullptr);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  r.Declared.push_back(t);
  return t;
}

Type Other(std::u16string fullName, std::shared_ptr<const TextConversion> conversion) {
  std::u16string name = AfterLastDot(fullName);
  Type t = new TypeInfo(TypeKind::Other, std::move(fullName), std::move(name), nullptr, 0, {}, std::move(conversion));
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.Lock);
  r.Declared.push_back(t);
  return t;
}

}  // namespace Types

namespace {
struct PlainTextVisitor {
  const Value& self;
  const Culture& culture;
  std::u16string operator()(bool v) const { return v ? u"True" : u"False"; }
  // Needed beside the integer template, which would print the character's code number.
  std::u16string operator()(char16_t v) const { return std::u16string(1, v); }
  std::u16string operator()(const std::u16string& v) const { return v; }
  std::u16string operator()(const Ini::DateTime& v) const { return Detail::FormatDateTime(v, culture.DateTimeFormat); }
  std::u16string operator()(const Ini::Decimal& v) const { return Detail::FormatDecimal(v, culture.NumberFormat); }
  std::u16string operator()(double v) const { return Detail::FormatGeneral(v, culture.NumberFormat); }
  std::u16string operator()(float v) const { return Detail::FormatGeneral(v, culture.NumberFormat); }
  std::u16string operator()(const EnumValue& v) const {
    for (const EnumMember& m : self.GetType()->Members())
      if (m.Value == v.Number) return m.Name;
    // Reached when no member matches: number 7 without a member gives "7".
    return Platform::U16(std::to_string(v.Number));
  }
  std::u16string operator()(const std::shared_ptr<const ArrayValue>&) const { return self.GetType()->FullName(); }
  std::u16string operator()(const std::any&) const { return self.GetType()->FullName(); }
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  std::u16string operator()(I v) const {
    // std::to_string promotes the 8-bit types to int, so a byte of 65 prints "65", not "A".
    return Platform::U16(std::to_string(v));
  }
};
}  // namespace

std::u16string Value::PlainText() const { return std::visit(PlainTextVisitor{*this, Culture::Invariant()}, payload_); }

}  // namespace Ini
