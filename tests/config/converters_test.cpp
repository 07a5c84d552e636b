// The boolean, character, enumeration and text converters, the converter
// map and its lookup, the conversion error and the fallback converter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "platform/utf.h"
#include "user_locale.h"

namespace Ini {
namespace {

// TEST_F takes the fixture class name as the suite name, so these empty classes exist to give each
// converter its own suite while sharing the setup of LocalizedTest.
class BoolConverterWritingLocalized : public TestSupport::LocalizedTest {};
class CharConverterLocalized : public TestSupport::LocalizedTest {};
class ConverterMapLocalized : public TestSupport::LocalizedTest {};
class EnumConverterLocalized : public TestSupport::LocalizedTest {};
class FallbackConverterLocalized : public TestSupport::LocalizedTest {};
class SettingValueCastExceptionLocalized : public TestSupport::LocalizedTest {};
class StringConverterLocalized : public TestSupport::LocalizedTest {};

using Platform::U16;
using Platform::Utf16ToUtf8;

// Hands back the reference untouched, because the map tests compare converter addresses and a copy
// would have an address of its own.
const ITypeStringConverter& Find(Type t) { return Configuration::FindTypeStringConverter(t); }

// Built on the first call and reused afterwards. The tests compare GetType() with later calls of
// Color(), so every call has to hand out the same Type.
Type Color() {
  static const Type t = Types::Enumeration(u"My.Color", {{u"Red", 0}, {u"Green", 1}});
  return t;
}

// ---- Boolean ----------------------------------------------------------------

struct BoolRow {
  // Becomes the last part of the test name, so it must be unique within the table and use only
  // letters, digits and underscores. Case counts, which is why "y" and "Y" can stand side by side.
  const char* Name;
  std::u16string Text;
  // No value means the converter has to answer none, which is a different result from false.
  std::optional<bool> Want;
};

// The base class here must be TestWithParam, so the locale is held as a member instead of coming
// from LocalizedTest. GoogleTest builds a new fixture for each row, so the member lives for
// exactly one row.
class BoolConverterLocalized : public ::testing::TestWithParam<BoolRow> {
  TestSupport::ScopedUserLocale locale_;
};

TEST_P(BoolConverterLocalized, Reads) {
  const MaybeValue got = Find(Types::Boolean()).TryConvertFromString(GetParam().Text, Types::Boolean());
  // Ends the test on a mismatch. After it, a filled got implies a filled Want, so the dereference
  // below cannot hit an empty optional.
  ASSERT_EQ(got.has_value(), GetParam().Want.has_value());
  if (got) {
    EXPECT_EQ(got->Get<bool>(), *GetParam().Want);
  }
}

// The rows fix three rules. Letter case is ignored, so "TRUE" and "Yes" are read. Nothing is
// trimmed, so " true" gives none. Empty text is false, while a single space gives none. The last
// two rows hold letters outside ASCII and have to be rejected, so case folding must not turn them
// into, or drop them from, an accepted word.
INSTANTIATE_TEST_SUITE_P(
    Words, BoolConverterLocalized,
    ::testing::Values(BoolRow{"empty", u"", false}, BoolRow{"TRUE", u"TRUE", true}, BoolRow{"Yes", u"Yes", true},
                      BoolRow{"ON", u"ON", true}, BoolRow{"y", u"y", true}, BoolRow{"Y", u"Y", true},
                      BoolRow{"one", u"1", true}, BoolRow{"true", u"true", true}, BoolRow{"FALSE", u"FALSE", false},
                      BoolRow{"Off", u"Off", false}, BoolRow{"NO", u"NO", false}, BoolRow{"n", u"n", false},
                      BoolRow{"zero", u"0", false}, BoolRow{"space_before", u" true", std::nullopt},
                      BoolRow{"space_after", u"true ", std::nullopt}, BoolRow{"one_space", u" ", std::nullopt},
                      BoolRow{"t", u"t", std::nullopt}, BoolRow{"f", u"f", std::nullopt},
                      BoolRow{"enabled", u"enabled", std::nullopt}, BoolRow{"two", u"2", std::nullopt},
                      BoolRow{"dotted_capital_i_in_yes", u"YES\u0130", std::nullopt},
                      BoolRow{"kelvin_sign", u"\u212a", std::nullopt}),
    [](const auto& test) { return std::string(test.param.Name); });

// The written form has a capital first letter, so reading it back depends on the reader ignoring
// case.
TEST_F(BoolConverterWritingLocalized, WritesTitleCaseAndReadsBack) {
  const auto& c = Find(Types::Boolean());
  EXPECT_EQ(c.ConvertToString(ToValue(true)), u"True");
  EXPECT_EQ(c.ConvertToString(ToValue(false)), u"False");
  for (bool v : {true, false})
    EXPECT_EQ(c.TryConvertFromString(c.ConvertToString(ToValue(v)), Types::Boolean())->Get<bool>(), v);
}

// ---- Character ----------------------------------------------------------------

TEST_F(CharConverterLocalized, ReadsOneCodeUnit) {
  // Length is counted in UTF-16 code units, not in characters as a reader sees them.
  const auto& c = Find(Types::Char());
  struct Row {
    std::u16string Text;
    std::optional<char16_t> Want;
  };
  // Empty text reads as the NUL character instead of failing. A single space is kept as a space,
  // which shows that nothing is trimmed before the length is checked; two spaces give none just as
  // "ab" does.
  const Row rows[] = {{u"", u'\0'},
                      {u"a", u'a'},
                      {u" ", u' '},
                      {u"ab", std::nullopt},
                      {u"  ", std::nullopt},
                      {u"\u00e9", u'\u00e9'},
                      {u"\U0001F600", std::nullopt}};  // a surrogate pair is two units
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Text));
    const MaybeValue got = c.TryConvertFromString(row.Text, Types::Char());
    ASSERT_EQ(got.has_value(), row.Want.has_value());
    if (got) {
      EXPECT_EQ(got->Get<char16_t>(), *row.Want);
    }
  }
}

// Covers the whole range, lone surrogates such as 0xD800 and NUL included, so the converter may
// not validate or replace units on either path.
TEST_F(CharConverterLocalized, EveryCodeUnitReadsBack) {
  const auto& c = Find(Types::Char());
  // The counter is wider than char16_t on purpose: a 16-bit counter would wrap from 0xFFFF to 0
  // and the loop would never end.
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t ch = static_cast<char16_t>(u);
    const std::u16string text = c.ConvertToString(ToValue(ch));
    // For unit 0 this asks for a string of one NUL, not an empty string. Reading alone could not
    // tell them apart, since empty text also gives NUL.
    ASSERT_EQ(text.size(), 1u);
    const MaybeValue back = c.TryConvertFromString(text, Types::Char());
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Get<char16_t>(), ch);
  }
}

// ---- Enumeration ----------------------------------------------------------------

TEST_F(EnumConverterLocalized, ReadsMemberNamesOnly) {
  const auto& c = Find(Color());
  struct Row {
    std::u16string Text;
    std::optional<int64_t> Want;
  };
  // Text up to the last dot is dropped without being compared with the type's name, so
  // "Some.Space.Color.Red" is accepted for My.Color. Only then is white space trimmed: "My.Color.
  // Green" becomes " Green" and then "Green", whereas " Green" has no dot, stays untrimmed and
  // gives none. Wholly empty text is 0, but "Color.", which is empty only after the cut, gives
  // none. Names are case-sensitive, and numbers and lists are refused.
  const Row rows[] = {
      {u"Green", 1},
      {u"Red", 0},
      {u"Color.Green", 1},
      {u"My.Color. Green", 1},
      {u"Some.Space.Color.Red", 0},
      {u"Color.Red\u3000", 0},
      {u"", 0},
      {u"green", std::nullopt},
      {u"1", std::nullopt},
      {u" Green", std::nullopt},
      {u"Green ", std::nullopt},
      {u"Red,Green", std::nullopt},
      {u"Red, Green", std::nullopt},
      {u" ", std::nullopt},
      {u"Color.", std::nullopt},
      {u"Blue", std::nullopt},
      {u"5", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Text));
    const MaybeValue got = c.TryConvertFromString(row.Text, Color());
    ASSERT_EQ(got.has_value(), row.Want.has_value());
    if (got) {
      // The value must carry the enumeration it was read for, not just the number.
      EXPECT_EQ(got->GetType(), Color());
      EXPECT_EQ(got->Get<EnumValue>().Number, *row.Want);
    }
  }
}

TEST_F(EnumConverterLocalized, EmptyTextIsZeroEvenWithoutSuchMember) {
  // Neither member is 0, so the zero below cannot come from a member lookup. With no name to
  // write, the converter falls back to the digits "0".
  const Type flags = Types::Enumeration(u"My.Flags", {{u"A", 1}, {u"B", 2}});
  const MaybeValue got = Find(flags).TryConvertFromString(u"", flags);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->GetType(), flags);
  EXPECT_EQ(got->Get<EnumValue>().Number, 0);
  EXPECT_EQ(Find(flags).ConvertToString(*got), u"0");
}

// The target type is checked ahead of the rule for empty text; otherwise the first call would
// yield 0 for Int32 instead of none.
TEST_F(EnumConverterLocalized, TargetThatIsNoEnumerationYieldsNone) {
  const auto& c = Find(Color());
  EXPECT_FALSE(c.TryConvertFromString(u"", Types::Int32()).has_value());
  EXPECT_FALSE(c.TryConvertFromString(u"Red", Types::String()).has_value());
}

// A number without a member is written as signed decimal digits, which the reader then refuses, so
// such a value does not survive a round trip. The converter takes the enumeration from the value
// itself: the instance found through Color() also writes members of Shared.
TEST_F(EnumConverterLocalized, WritesNameOrNumber) {
  const auto& c = Find(Color());
  EXPECT_EQ(c.ConvertToString(Value(Color(), EnumValue{1})), u"Green");
  EXPECT_EQ(c.ConvertToString(Value(Color(), EnumValue{5})), u"5");
  EXPECT_EQ(c.ConvertToString(Value(Color(), EnumValue{-3})), u"-3");
  EXPECT_FALSE(c.TryConvertFromString(u"5", Color()).has_value());
  // Several members with one value: the first declared is written.
  const Type shared = Types::Enumeration(u"Shared", {{u"First", 7}, {u"Second", 7}});
  // Value 7 belongs to both names, so writing gives "First" while reading accepts "Second" as
  // well. A round trip keeps the number but may change the name.
  EXPECT_EQ(c.ConvertToString(Value(shared, EnumValue{7})), u"First");
  EXPECT_EQ(c.TryConvertFromString(u"Second", shared)->Get<EnumValue>().Number, 7);
}

// Trimming happens only when a dot was found. "A. C \t" is cut to " C \t" and trimmed to "C", but
// " C " has no dot and comes back unchanged. A trailing dot leaves empty text.
TEST_F(EnumConverterLocalized, RemoveTypeNames) {
  EXPECT_EQ(EnumStringConverter::RemoveTypeNames(u"A.B.C"), u"C");
  EXPECT_EQ(EnumStringConverter::RemoveTypeNames(u"A. C \t"), u"C");
  EXPECT_EQ(EnumStringConverter::RemoveTypeNames(u" C "), u" C ");
  EXPECT_EQ(EnumStringConverter::RemoveTypeNames(u"C."), u"");
}

// The gap in the numbers matters: Pear is the second member but has the value 3, so a conversion
// by position would be noticed.
enum class Fruit { Apple = 0, Pear = 3 };

}  // namespace

// The unnamed namespace is closed around this specialization because an explicit specialization
// has to be declared in a namespace that encloses the primary template.
template <>
struct CustomType<Fruit> : EnumCustomType<Fruit> {
  static Type Get() {
    // Names and numbers repeat those of the enum by hand, and both lists must change together.
    static const Type t = Types::Enumeration(u"Orchard.Fruit", {{u"Apple", 0}, {u"Pear", 3}});
    return t;
  }
};

namespace {

TEST_F(EnumConverterLocalized, CallerEnumerationRoundTrip) {
  const auto& c = Find(TypeOf<Fruit>());
  const std::u16string text = c.ConvertToString(ToValue(Fruit::Pear));
  EXPECT_EQ(text, u"Pear");
  EXPECT_EQ(FromValue<Fruit>(*c.TryConvertFromString(text, TypeOf<Fruit>())), Fruit::Pear);
}

// ---- Text ----------------------------------------------------------------

TEST_F(StringConverterLocalized, RemovesOuterQuoteMarks) {
  // Quote marks are stripped from each end independently and in any number, without needing a
  // pair: "\"\"a\"" loses two in front and one behind.
  const auto& c = Find(Types::String());
  struct Row {
    std::u16string Text;
    std::u16string Want;
  };
  // Inner marks stay, so "\"a\"b\"" gives "a\"b". In the last row the outermost characters are
  // spaces, which shield the quote marks, and the text is left as it is.
  const Row rows[] = {{u"", u""},
                      {u" ", u" "},
                      {u"abc", u"abc"},
                      {u"\"abc\"", u"abc"},
                      {u"\"\"", u""},
                      {u"\"", u""},
                      {u"\"\"\"\"\"", u""},
                      {u"a\"b", u"a\"b"},
                      {u"\"a\"b\"", u"a\"b"},
                      {u"\"\"a\"", u"a"},
                      {u"\"abc", u"abc"},
                      {u"abc\"", u"abc"},
                      {u" \"abc\" ", u" \"abc\" "}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Text));
    const MaybeValue got = c.TryConvertFromString(row.Text, Types::String());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Get<std::u16string>(), row.Want);
    // Writing strips the marks as well, so text that really begins or ends with a quote mark loses
    // it on both paths.
    EXPECT_EQ(c.ConvertToString(ToValue(row.Text)), row.Want);
  }
}

// ---- The map ----------------------------------------------------------------

TEST_F(ConverterMapLocalized, SixteenEntriesInTheirOrder) {
  // The position in this list is the expected index in the map, so a new converter has to be
  // inserted here at the same place.
  const Type order[] = {Types::Boolean(), Types::Byte(),   Types::Char(),           Types::DateTime(),
                        Types::Decimal(), Types::Double(), Types::AnyEnumeration(), Types::Int16(),
                        Types::Int32(),   Types::Int64(),  Types::SByte(),          Types::Single(),
                        Types::String(),  Types::UInt16(), Types::UInt32(),         Types::UInt64()};
  const auto& map = Configuration::ConvertersByType();
  // Fatal on purpose, since the loops below index both the map and the list up to 15.
  ASSERT_EQ(map.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(Utf16ToUtf8(order[i]->FullName()));
    EXPECT_EQ(map[i].Key, order[i]);
    // Ties the lookup to the map: searching by the key must return the very instance stored under
    // it, not an equal one.
    EXPECT_EQ(&Find(order[i]), map[i].Converter);
    EXPECT_NE(map[i].Converter, &Configuration::FallbackConverter());
  }
  // Each entry its own instance.
  for (size_t i = 0; i < 16; ++i)
    for (size_t j = i + 1; j < 16; ++j) EXPECT_NE(map[i].Converter, map[j].Converter);
}

// A dynamic_cast on a pointer yields null when the class does not match, so a mix-up of two
// entries shows as a failed check. The enumeration entry is reached through a concrete
// enumeration.
TEST_F(ConverterMapLocalized, EntriesHaveTheirClasses) {
  EXPECT_NE(dynamic_cast<const BoolStringConverter*>(&Find(Types::Boolean())), nullptr);
  EXPECT_NE(dynamic_cast<const ByteStringConverter*>(&Find(Types::Byte())), nullptr);
  EXPECT_NE(dynamic_cast<const CharStringConverter*>(&Find(Types::Char())), nullptr);
  EXPECT_NE(dynamic_cast<const DateTimeStringConverter*>(&Find(Types::DateTime())), nullptr);
  EXPECT_NE(dynamic_cast<const DecimalStringConverter*>(&Find(Types::Decimal())), nullptr);
  EXPECT_NE(dynamic_cast<const DoubleStringConverter*>(&Find(Types::Double())), nullptr);
  EXPECT_NE(dynamic_cast<const EnumStringConverter*>(&Find(Color())), nullptr);
  EXPECT_NE(dynamic_cast<const Int16StringConverter*>(&Find(Types::Int16())), nullptr);
  EXPECT_NE(dynamic_cast<const Int32StringConverter*>(&Find(Types::Int32())), nullptr);
  EXPECT_NE(dynamic_cast<const Int64StringConverter*>(&Find(Types::Int64())), nullptr);
  EXPECT_NE(dynamic_cast<const SByteStringConverter*>(&Find(Types::SByte())), nullptr);
  EXPECT_NE(dynamic_cast<const SingleStringConverter*>(&Find(Types::Single())), nullptr);
  EXPECT_NE(dynamic_cast<const StringStringConverter*>(&Find(Types::String())), nullptr);
  EXPECT_NE(dynamic_cast<const UInt16StringConverter*>(&Find(Types::UInt16())), nullptr);
  EXPECT_NE(dynamic_cast<const UInt32StringConverter*>(&Find(Types::UInt32())), nullptr);
  EXPECT_NE(dynamic_cast<const UInt64StringConverter*>(&Find(Types::UInt64())), nullptr);
}

// One converter serves all enumerations, which is why reading needs the target type as an
// argument.
TEST_F(ConverterMapLocalized, EveryEnumerationFindsTheOneEnumerationEntry) {
  const Type other = Types::Enumeration(u"Other.Shape", {{u"Round", 0}});
  EXPECT_EQ(&Find(Color()), &Find(other));
  EXPECT_EQ(&Find(Color()), &Find(Types::AnyEnumeration()));
}

TEST_F(ConverterMapLocalized, TypesWithoutEntryFindTheFallback) {
  const Type timeSpan = Types::Other(u"TimeSpan", nullptr);
  const Type record = Types::Other(u"Caller.Record", nullptr);
  // A type of a built-in kind that is not the built-in type itself.
  const TypeInfo lookalike(TypeKind::Int32, u"Int32", u"Int32", nullptr, 0, {}, nullptr);
  // An optional or array is not unwrapped to its element type: an optional Int32 does not find the
  // Int32 converter.
  for (Type t : {timeSpan, record, Types::OptionalOf(Types::Int32()), Types::ArrayOf(Types::Int32()),
                 Types::ArrayOf(Types::String(), 2), static_cast<Type>(&lookalike)}) {
    SCOPED_TRACE(Utf16ToUtf8(t->FullName()));
    EXPECT_EQ(&Find(t), &Configuration::FallbackConverter());
  }
}

TEST_F(ConverterMapLocalized, SameTypeSameInstanceFromManyThreads) {
  std::vector<std::thread> threads;
  // Counted by the threads and checked once after they end, so 16000 checks need no test assertion
  // inside a thread.
  std::atomic<int> mismatches{0};
  const ITypeStringConverter* expected = &Find(Types::Int32());
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) {
        if (&Find(Types::Int32()) != expected) ++mismatches;
        const MaybeValue v = Find(Types::Int32()).TryConvertFromString(u"123", Types::Int32());
        if (!v || v->Get<int32_t>() != 123) ++mismatches;
      }
    });
  // The threads capture locals by reference, so they must end before those go out of scope, and
  // only then is the count final.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// ---- The conversion error ----------------------------------------------------

TEST_F(SettingValueCastExceptionLocalized, MessageNamesTextAndType) {
  // An error made by Create has no cause attached. The fallback tests below depend on that
  // difference, since there the inner error must be set.
  const SettingValueCastException e = SettingValueCastException::Create(u"abc", Types::Int32());
  EXPECT_EQ(e.Message(), u"Failed to convert value 'abc' to type Int32.");
  EXPECT_STREQ(e.what(), "Failed to convert value 'abc' to type Int32.");
  EXPECT_EQ(e.InnerException(), nullptr);
  const SettingValueCastException empty = SettingValueCastException::Create(u"", Color());
  EXPECT_EQ(empty.Message(), u"Failed to convert value '' to type My.Color.");
  // Binding without a cast shows that callers who catch the general Exception also get this error
  // with its message intact.
  const Exception& base = e;  // the library's general error type
  EXPECT_EQ(base.Message(), e.Message());
}

// ---- The fallback ----------------------------------------------------------------

// A caller type: a span of whole seconds written as "<n>s".
struct Span {
  int64_t Seconds = 0;
};

// Fails in two ways on purpose: by returning none and by throwing. The fallback converter has to
// pass on the first and wrap the second.
class SpanConversion : public TextConversion {
 public:
  std::u16string ToText(const Value& value, const Culture&) const override {
    const int64_t s = std::any_cast<Span>(value.Get<std::any>()).Seconds;
    if (s < 0) throw std::invalid_argument("negative span");
    return U16(std::to_string(s)) + u"s";
  }
  MaybeValue FromText(std::u16string_view text, const Culture&) const override {
    if (text == u"none") return std::nullopt;
    // The test for empty text comes first, because back() on an empty view is undefined. It also
    // keeps size() - 1 from wrapping.
    if (text.empty() || text.back() != u's') throw std::invalid_argument("not a span");
    // "90s" loses its last unit and "90" is parsed to 90. For a lone "s", stoll itself throws
    // invalid_argument on the empty rest.
    return Value(Type_(), std::any(Span{std::stoll(Utf16ToUtf8(text.substr(0, text.size() - 1)))}));
  }
  // FromText stamps its values with this same Type, so a value read back matches the type the
  // tests look up.
  static Type Type_() {
    static const Type t = Types::Other(u"Caller.Span", std::make_shared<SpanConversion>());
    return t;
  }
};

TEST_F(FallbackConverterLocalized, UsesTheDeclaredConversion) {
  const Type span = SpanConversion::Type_();
  const auto& c = Find(span);
  // A declared conversion does not add an entry to the map; the type is still served by the
  // fallback, which calls the conversion.
  ASSERT_EQ(&c, &Configuration::FallbackConverter());
  EXPECT_EQ(c.ConvertToString(Value(span, std::any(Span{90}))), u"90s");
  const MaybeValue back = c.TryConvertFromString(u"90s", span);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::any_cast<Span>(back->Get<std::any>()).Seconds, 90);
  // The conversion's own none passes through.
  EXPECT_FALSE(c.TryConvertFromString(u"none", span).has_value());
}

// Checks that the action raises SettingValueCastException with the message
// and an inner error of type Inner.
template <class Inner, class F>
void ExpectCastError(F action, const std::u16string& message) {
  // An exception of another class is not caught here and fails the test through GoogleTest itself.
  try {
    action();
    ADD_FAILURE() << "nothing raised";
  } catch (const SettingValueCastException& e) {
    EXPECT_EQ(e.Message(), message);
    // Rethrowing a null exception_ptr is undefined, so this has to stop the function first. ASSERT
    // macros return without a value, hence the void return type.
    ASSERT_NE(e.InnerException(), nullptr);
    try {
      // An exception_ptr does not reveal what it holds, so the cause is thrown again to let the
      // handlers sort it by type.
      std::rethrow_exception(e.InnerException());
    } catch (const Inner&) {
    } catch (...) {
      ADD_FAILURE() << "inner error of another type";
    }
  }
}

TEST_F(FallbackConverterLocalized, ReportsEveryFailureAsCastErrorWithCause) {
  const Type span = SpanConversion::Type_();
  const auto& c = Find(span);
  ExpectCastError<std::invalid_argument>([&] { c.TryConvertFromString(u"abc", span); },
                                         u"Failed to convert value 'abc' to type Caller.Span.");
  // The empty text reaches the conversion, which throws for it; the fallback has no rule of its
  // own for empty text, unlike the Boolean or enumeration converter.
  ExpectCastError<std::invalid_argument>(
      [&] { static_cast<const FallbackStringConverter&>(c).ConvertFromString(u"", span); },
      u"Failed to convert value '' to type Caller.Span.");
  // Writing: the value's plain text form (for a caller type its full name).
  ExpectCastError<std::invalid_argument>([&] { c.ConvertToString(Value(span, std::any(Span{-1}))); },
                                         u"Failed to convert value 'Caller.Span' to type Caller.Span.");
}

TEST_F(FallbackConverterLocalized, TypeWithoutConversionFails) {
  const Type record = Types::Other(u"Caller.Record", nullptr);
  const auto& c = Find(record);
  // Here the cause comes from the absence of a conversion, not from the text, so both reading and
  // writing fail whatever the value is.
  ExpectCastError<NoTextConversionException>([&] { c.TryConvertFromString(u"x", record); },
                                             u"Failed to convert value 'x' to type Caller.Record.");
  ExpectCastError<NoTextConversionException>([&] { c.ConvertToString(Value(record, std::any(1))); },
                                             u"Failed to convert value 'Caller.Record' to type Caller.Record.");
  // Arrays end here too: no element-wise parsing is tried, and the message uses the array's full
  // name with its brackets.
  const Type array = Types::ArrayOf(Types::Int32());
  ExpectCastError<NoTextConversionException>([&] { c.TryConvertFromString(u"{1}", array); },
                                             u"Failed to convert value '{1}' to type Int32[].");
}

}  // namespace
}  // namespace Ini
