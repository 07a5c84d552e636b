// The value model: interned type identities, their names, plain text forms
// and the mapping of C++ types.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "config/value.h"
#include "platform/utf.h"
#include "user_locale.h"

namespace Ini {
namespace {

using Platform::Utf16ToUtf8;

// Runs the text forms under the environment's locale, where a decimal comma or digit grouping must
// not leak into them.
class ValuePlainTextLocalized : public TestSupport::LocalizedTest {};

// AnyEnumeration is the odd row: its name is Enum while its kind is Enumeration. For the built-ins
// the short and the full name are the same, since they have no namespace part.
TEST(ValueTypes, BuiltinNames) {
  struct Row {
    Type T;
    const char16_t* Name;
    TypeKind Kind;
  };
  const Row rows[] = {
      {Types::Boolean(), u"Boolean", TypeKind::Boolean}, {Types::Byte(), u"Byte", TypeKind::Byte},
      {Types::Char(), u"Char", TypeKind::Char},          {Types::DateTime(), u"DateTime", TypeKind::DateTime},
      {Types::Decimal(), u"Decimal", TypeKind::Decimal}, {Types::Double(), u"Double", TypeKind::Double},
      {Types::Int16(), u"Int16", TypeKind::Int16},       {Types::Int32(), u"Int32", TypeKind::Int32},
      {Types::Int64(), u"Int64", TypeKind::Int64},       {Types::SByte(), u"SByte", TypeKind::SByte},
      {Types::Single(), u"Single", TypeKind::Single},    {Types::String(), u"String", TypeKind::String},
      {Types::UInt16(), u"UInt16", TypeKind::UInt16},    {Types::UInt32(), u"UInt32", TypeKind::UInt32},
      {Types::UInt64(), u"UInt64", TypeKind::UInt64},    {Types::AnyEnumeration(), u"Enum", TypeKind::Enumeration},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Name));
    EXPECT_EQ(row.T->FullName(), row.Name);
    EXPECT_EQ(row.T->Name(), row.Name);
    EXPECT_EQ(row.T->Kind(), row.Kind);
    EXPECT_EQ(row.T->ElementType(), nullptr);
  }
}

TEST(ValueTypes, CppTypesMapToTheBuiltins) {
  EXPECT_EQ(TypeOf<bool>(), Types::Boolean());
  EXPECT_EQ(TypeOf<uint8_t>(), Types::Byte());
  EXPECT_EQ(TypeOf<int8_t>(), Types::SByte());
  EXPECT_EQ(TypeOf<char16_t>(), Types::Char());
  EXPECT_EQ(TypeOf<std::u16string>(), Types::String());
  EXPECT_EQ(TypeOf<uint64_t>(), Types::UInt64());
  EXPECT_EQ(TypeOf<float>(), Types::Single());
  EXPECT_EQ(TypeOf<std::optional<int32_t>>(), Types::OptionalOf(Types::Int32()));
  EXPECT_EQ(TypeOf<std::vector<int32_t>>(), Types::ArrayOf(Types::Int32()));
  EXPECT_EQ(TypeOf<std::vector<std::vector<int32_t>>>(), Types::ArrayOf(Types::ArrayOf(Types::Int32())));
}

TEST(ValueTypes, OptionalAndArrayTypesAreInternedAndNamed) {
  const Type opt = Types::OptionalOf(Types::Int32());
  // Asking twice must give the same handle, because types are compared with == and not by name.
  EXPECT_EQ(opt, Types::OptionalOf(Types::Int32()));
  EXPECT_NE(opt, Types::OptionalOf(Types::Int64()));
  EXPECT_TRUE(opt->IsOptional());
  EXPECT_EQ(opt->ElementType(), Types::Int32());
  EXPECT_EQ(opt->FullName(), u"Optional<Int32>");

  const Type jagged = Types::ArrayOf(Types::ArrayOf(Types::Int32()));
  EXPECT_TRUE(jagged->IsArray());
  // A jagged array has rank 1 because only its outer level counts; the inner level shows up as the
  // element type. In names, each level adds a pair of brackets and each extra dimension a comma,
  // so rank 2 gives [,].
  EXPECT_EQ(jagged->Rank(), 1);
  EXPECT_EQ(jagged->ElementType(), Types::ArrayOf(Types::Int32()));
  EXPECT_EQ(jagged->Name(), u"Int32[][]");
  EXPECT_EQ(Types::ArrayOf(Types::Int32(), 2)->Name(), u"Int32[,]");
  EXPECT_NE(Types::ArrayOf(Types::Int32(), 2), Types::ArrayOf(Types::Int32()));

  // The short name is the part after the last dot. Wrapping keeps the distinction: the array's
  // full name is built on My.Space.Color and its short name on Color.
  const Type color = Types::Enumeration(u"My.Space.Color", {{u"Red", 0}});
  EXPECT_EQ(color->FullName(), u"My.Space.Color");
  EXPECT_EQ(color->Name(), u"Color");
  EXPECT_EQ(Types::ArrayOf(color)->FullName(), u"My.Space.Color[]");
  EXPECT_EQ(Types::ArrayOf(color)->Name(), u"Color[]");
  EXPECT_EQ(Types::OptionalOf(color)->Name(), u"Optional<Color>");
  // Each declaration is a type of its own, even under the same name.
  EXPECT_NE(color, Types::Enumeration(u"My.Space.Color", {{u"Red", 0}}));
}

TEST(ValueTypes, InterningFromManyThreadsGivesOneType) {
  std::vector<std::thread> threads;
  // Sized before the first thread starts, so no element moves while the threads run. Each thread
  // inserts into its own set, so the sets need no lock.
  std::vector<std::set<Type>> seen(8);
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 200; ++k) {
        // k % 3 runs through 0, 1 and 2, giving arrays of ranks 1 to 3; with Optional<Char> that
        // makes the four types counted below.
        seen[i].insert(Types::ArrayOf(Types::UInt16(), 1 + k % 3));
        seen[i].insert(Types::OptionalOf(Types::Char()));
      }
    });
  for (auto& t : threads) t.join();
  // Equal sets mean that all threads got the same handles, whichever of them asked first.
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(seen[0].size(), 4u);
}

TEST_F(ValuePlainTextLocalized, OwnTextForms) {
  const Type color = Types::Enumeration(u"My.Color", {{u"Red", 0}, {u"Green", 1}});
  struct Row {
    Value V;
    std::u16string Want;
  };
  // A number with no matching enum member prints as the number, so 5 and -2 stay digits. The
  // decimal is 150 with scale 2 and a minus sign, and keeps its trailing zero as -1.50. A float
  // prints in its own precision, 0.1 and not the longer digits of the same value as a double.
  // Arrays and caller types give their type name, not their content.
  const Row rows[] = {
      {ToValue(true), u"True"},
      {ToValue(false), u"False"},
      {ToValue(u'x'), u"x"},
      {ToValue(char16_t{0}), std::u16string(1, u'\0')},
      {ToValue(std::u16string(u"\"quoted\" text")), u"\"quoted\" text"},
      {Value(color, EnumValue{1}), u"Green"},
      {Value(color, EnumValue{5}), u"5"},
      {Value(color, EnumValue{-2}), u"-2"},
      {ToValue(int8_t{-128}), u"-128"},
      {ToValue(uint8_t{255}), u"255"},
      {ToValue(int64_t{-9223372036854775807 - 1}), u"-9223372036854775808"},
      {ToValue(uint64_t{18446744073709551615ULL}), u"18446744073709551615"},
      {ToValue(1.5), u"1.5"},
      {ToValue(0.1f), u"0.1"},
      {ToValue(Decimal{150, 0, 0, true, 2}), u"-1.50"},
      {ToValue(DateTime(0, DateTimeKind::Utc)), u"01/01/0001 00:00:00"},
      {ToValue(std::vector<int32_t>{1, 2}), u"Int32[]"},
      {Value(Types::Other(u"Caller.Thing", nullptr), std::any(3)), u"Caller.Thing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Want));
    EXPECT_EQ(row.V.PlainText(), row.Want);
  }
}

TEST(ValueTypes, ArraysAndOptionalsWrapAndUnwrap) {
  const Value array = ToValue(std::vector<std::u16string>{u"a", u"b"});
  EXPECT_EQ(array.GetType(), Types::ArrayOf(Types::String()));
  ASSERT_EQ(array.Array().Elements.size(), 2u);
  // Lengths has one entry for each dimension, so a flat vector of two gives {2}.
  EXPECT_EQ(array.Array().Lengths, std::vector<size_t>{2});
  EXPECT_EQ(array.Array().Elements[1].Get<std::u16string>(), u"b");

  // An empty optional turns into no value at all rather than a Value of an optional type, and
  // reading it back gives nullopt again.
  const MaybeValue none = ToValue(std::optional<int32_t>());
  EXPECT_FALSE(none.has_value());
  const MaybeValue five = ToValue(std::optional<int32_t>(5));
  ASSERT_TRUE(five.has_value());
  EXPECT_EQ(five->GetType(), Types::Int32());  // no value has an optional type
  EXPECT_EQ(FromValue<std::optional<int32_t>>(five), 5);
  EXPECT_EQ(FromValue<std::optional<int32_t>>(MaybeValue()), std::nullopt);
  EXPECT_EQ(FromValue<int32_t>(*five), 5);
}

}  // namespace
}  // namespace Ini
