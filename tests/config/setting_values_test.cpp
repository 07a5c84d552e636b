/*
 * Checks a Setting from both sides: how texts, typed values and arrays become its stored text, and
 * how that text is read back, counted as an array and quoted for output. An array is kept as one
 * text such as {a,b} with a remembered element count, where -1 means that the text is no array.
 * Several tests change library-wide options through the references that Configuration returns, and
 * hold a LibrarySettingsGuard while they do. The larger tables run as parameterized suites, whose
 * case names become part of the test names.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/converters.h"
#include "config/errors.h"
#include "config/setting.h"
#include "config/setting_array_enumerator.h"
#include "platform/utf.h"
#include "support/library_settings_guard.h"

enum class Color { Red = 0, Green = 1 };

// Makes Color usable in the typed calls below, such as Setting(u"k", Color::Green) and
// GetValue<Color>().
template <>
struct Ini::CustomType<Color> : Ini::EnumCustomType<Color> {
  static Ini::Type Get() {
    // Built on the first call and returned again on later ones. The numbers must match the
    // enumerators of Color, since they are what ties the name Green to the value 1.
    static const Ini::Type type = Ini::Types::Enumeration(u"My.Color", {{u"Red", 0}, {u"Green", 1}});
    return type;
  }
};

namespace Ini {
namespace {

using TestSupport::LibrarySettingsGuard;

std::string Printable(const std::u16string& text) { return Platform::Utf16ToUtf8(text); }

// ---- Array size ---------------------------------------------------------

struct SizeCase {
  // Becomes the suffix of the test name, so it has to be unique in its table and made of letters,
  // digits and underscores.
  const char* name;
  std::u16string text;
  // Expected element count, or -1 when the text is not an array. 0 is different: it means an array
  // without elements.
  int32_t size;
};

class ArraySizeOfText : public testing::TestWithParam<SizeCase> {};

TEST_P(ArraySizeOfText, CountsElementsOrSaysNoArray) {
  // None of the texts starts or ends with a quote mark, so the text
  // converter stores each one as it stands.
  Setting setting(u"k", GetParam().text);
  // Guards the premise: if storing had altered the text, the counts below would be about some
  // other text.
  ASSERT_EQ(setting.ValueText(), GetParam().text);
  EXPECT_EQ(setting.ArraySize(), GetParam().size) << Printable(GetParam().text);
  // The remembered size and a fresh count have to agree.
  EXPECT_EQ(setting.CalculateArraySize(), GetParam().size);
}

// The text must open with { and end with }, with nothing but blanks outside. Separators count at
// depth one and outside quoted runs, so {{a,b},c} has 2 elements and {a},{b} has 1. An empty or
// blank element between separators spoils the whole array, but {} and { } are valid and have none.
// A tab is not a blank: before the brace it makes the text no array, and inside the braces it is
// an element.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArraySizeOfText,
    testing::Values(SizeCase{"empty_braces", u"{}", 0}, SizeCase{"braces_around_blank", u"{ }", 0},
                    SizeCase{"blanks_outside_empty", u"  {}  ", 0}, SizeCase{"blanks_everywhere_empty", u" {   } ", 0},
                    SizeCase{"one", u"{a}", 1}, SizeCase{"three", u"{a,b,c}", 3},
                    SizeCase{"blanks_around_elements", u"{ a , b }", 2},
                    SizeCase{"blanks_after_closing_brace", u"{a,b}   ", 2}, SizeCase{"nested_first", u"{{a,b},c}", 2},
                    SizeCase{"nested_last", u"{a,{b,c}}", 2}, SizeCase{"separator_at_depth_zero", u"{a},{b}", 1},
                    SizeCase{"extra_closing_brace", u"{a}}", 1}, SizeCase{"extra_opening_brace", u"{{a}", 1},
                    SizeCase{"empty_last", u"{a,}", -1}, SizeCase{"empty_first", u"{,a}", -1},
                    SizeCase{"empty_middle", u"{a,,b}", -1}, SizeCase{"blank_middle", u"{a, ,b}", -1},
                    SizeCase{"separator_in_quoted_run", u"{\"a,b\",c}", 2},
                    SizeCase{"quoted_run_not_closed", u"{\"a,b,c}", -1},
                    SizeCase{"escaped_quote_inside_run", u"{\"a\\\"b\",c}", 2},
                    SizeCase{"backslash_before_run_start", u"{a\\\"b,c}", -1},
                    SizeCase{"braces_in_quoted_run", u"{{\"}\"},x}", 2}, SizeCase{"quoted_element", u"{\"a b\"}", 1},
                    SizeCase{"tab_before_opening_brace", u"\t{a}", -1}, SizeCase{"tab_alone_inside", u"{\t}", 1},
                    SizeCase{"text_before_brace", u"a{b}", -1}, SizeCase{"text_after_brace", u"{a} x", -1},
                    SizeCase{"empty_text", u"", -1}, SizeCase{"blanks_only", u"   ", -1},
                    SizeCase{"opening_brace_alone", u"{", -1}, SizeCase{"opening_brace_and_blanks", u" { ", -1},
                    SizeCase{"closing_brace_alone", u"}", -1}, SizeCase{"plain_text", u"abc", -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ArraySize, CountsAgainWhenTheSeparatorChanges) {
  LibrarySettingsGuard guard;
  Setting setting(u"k", u"{a;b}");
  // With the comma as separator, a;b is a single element.
  EXPECT_EQ(setting.ArraySize(), 1);
  Configuration::ArraySeparator() = u';';
  EXPECT_EQ(setting.ArraySize(), 2);
  // The recount also records the separator it used, which is how a later change can be noticed.
  EXPECT_EQ(setting.StoredArraySeparator(), u';');
}

// An array's length is known when it is stored and may differ from what its text shows. It holds
// until a read finds the separator changed. From then on the text is counted, and the original
// length does not come back.
TEST(ArraySize, AStoredArrayKeepsItsLengthUntilASeparatorChangeIsSeen) {
  LibrarySettingsGuard guard;
  Setting empty(u"k", std::vector<std::u16string>{u""});
  EXPECT_EQ(empty.ValueText(), u"{}");
  EXPECT_EQ(empty.ArraySize(), 1);  // the array's length, not a count of {}

  Setting comma(u"k", std::vector<std::u16string>{u"a,b"});
  EXPECT_EQ(comma.ValueText(), u"{a,b}");
  EXPECT_FALSE(comma.ArraySizeStale());
  EXPECT_EQ(comma.ArraySize(), 1);

  // Changed and changed back with no read between: no count.
  Configuration::ArraySeparator() = u';';
  Configuration::ArraySeparator() = u',';
  // The separator is compared at the time of the read, so a change that was undone in between goes
  // unnoticed and the length 1 stays.
  EXPECT_EQ(comma.ArraySize(), 1);

  // Now reads happen under the new separator, so both settings are counted from their text: {}
  // gives 0, and {a,b} has no semicolon and gives 1.
  Configuration::ArraySeparator() = u';';
  EXPECT_EQ(empty.ArraySize(), 0);
  EXPECT_EQ(comma.ArraySize(), 1);
  Configuration::ArraySeparator() = u',';
  EXPECT_EQ(empty.ArraySize(), 0);
  // The second switch triggers another count, and the comma that was once part of a single element
  // now splits the text in two.
  EXPECT_EQ(comma.ArraySize(), 2);
}

TEST(ArraySize, AScalarIsCountedOnceOnTheFirstRead) {
  Setting setting(u"k", u"{x,y}");
  // A setting made from a text puts off counting until the size is asked for. Until then the size
  // is marked stale.
  EXPECT_TRUE(setting.ArraySizeStale());
  EXPECT_EQ(setting.ArraySize(), 2);
  EXPECT_FALSE(setting.ArraySizeStale());
  EXPECT_EQ(setting.StoredArraySize(), 2);
  setting.SetValue(std::nullopt);
  // With no value there is nothing to count, so the size is -1 at once and is not marked stale.
  EXPECT_FALSE(setting.ArraySizeStale());
  EXPECT_EQ(setting.StoredArraySize(), -1);
}

TEST(ArrayScanner, StopsForGoodOnceTheScanIsOver) {
  SettingArrayEnumerator scanner(u"{a,b}", u',');
  EXPECT_TRUE(scanner.Next());
  // After the first Next the start is already that of the following element: in {a,b} the brace is
  // at 0, a at 1, the comma at 2 and b at 3.
  EXPECT_EQ(scanner.ElementStart(), 3);
  EXPECT_TRUE(scanner.Next());
  // Next still returns true for the last element, and the scan is finished at that same moment. A
  // caller must therefore not take Finished to mean that the last call gave nothing.
  EXPECT_TRUE(scanner.Finished());
  // Asked twice, because a finished scanner must not start again or run past the end of the text.
  EXPECT_FALSE(scanner.Next());
  EXPECT_FALSE(scanner.Next());
  EXPECT_TRUE(scanner.WellFormed());

  // The quoted run is never closed, so it swallows the closing brace and no element is delivered.
  // Next returns false both here and at a normal end, and WellFormed tells the two apart.
  SettingArrayEnumerator open(u"{\"a}", u',');
  EXPECT_FALSE(open.Next());
  EXPECT_FALSE(open.Next());
  EXPECT_FALSE(open.WellFormed());
}

// ---- Storing ------------------------------------------------------------

struct StoreCase {
  const char* name;
  MaybeValue value;
  std::u16string text;
  int32_t size;
};

class StoringValue : public testing::TestWithParam<StoreCase> {};

TEST_P(StoringValue, GivesTheStoredTextAndSize) {
  // Starts with another text, so that a SetValue which did nothing would show, above all in the
  // row that stores no value.
  Setting setting(u"k", u"previous");
  setting.SetValue(GetParam().value);
  EXPECT_EQ(setting.ValueText(), GetParam().text);
  EXPECT_EQ(setting.ArraySize(), GetParam().size);
}

Value Text(std::u16string text) { return ToValue(text); }

// Elements are quoted when they hold a blank or a comment character, but not for the separator:
// the one text a,b is stored as {a,b}, with size 1 taken from the array. Quote marks at an
// element's ends are removed. A plain text has its size counted instead, so "{x,y}" in quote marks
// loses them and turns into an array of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoringValue,
    testing::Values(
        StoreCase{"none", std::nullopt, u"", -1},
        StoreCase{"int_array", ToValue(std::vector<int32_t>{1, 2, 3}), u"{1,2,3}", 3},
        StoreCase{"empty_array", ToValue(std::vector<int32_t>{}), u"{}", 0},
        StoreCase{"text_with_blank_quoted", ToValue(std::vector<std::u16string>{u"a b", u"c"}), u"{\"a b\",c}", 2},
        StoreCase{"hash_quoted", ToValue(std::vector<std::u16string>{u"a#b"}), u"{\"a#b\"}", 1},
        StoreCase{"semicolon_quoted", ToValue(std::vector<std::u16string>{u"a;b", u"c"}), u"{\"a;b\",c}", 2},
        StoreCase{"one_empty_text", ToValue(std::vector<std::u16string>{u""}), u"{}", 1},
        StoreCase{"one_text_with_separator", ToValue(std::vector<std::u16string>{u"a,b"}), u"{a,b}", 1},
        StoreCase{"element_quote_marks_removed", ToValue(std::vector<std::u16string>{u"\"x\""}), u"{x}", 1},
        StoreCase{"booleans", ToValue(std::vector<bool>{true, false}), u"{True,False}", 2},
        StoreCase{"blank_character", ToValue(std::vector<char16_t>{u' '}), u"{\" \"}", 1},
        StoreCase{"int", ToValue(int32_t{-42}), u"-42", -1}, StoreCase{"bool", ToValue(true), u"True", -1},
        StoreCase{"text", Text(u"plain"), u"plain", -1},
        StoreCase{"text_loses_end_quote_marks", Text(u"\"\"a\"b\""), u"a\"b", -1},
        StoreCase{"quoted_braces_become_array", Text(u"\"{x,y}\""), u"{x,y}", 2},
        StoreCase{"text_of_quote_marks_only", Text(u"\"\"\""), u"", -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Storing, NoneReadsAsEmptyText) {
  Setting setting(u"k", std::nullopt);
  EXPECT_EQ(setting.StringValue(), u"");
  EXPECT_EQ(setting.ArraySize(), -1);
  // An empty optional is stored like no value at all.
  EXPECT_EQ(Setting(u"k", std::optional<int32_t>()).ValueText(), u"");
  EXPECT_EQ(Setting(u"k", std::optional<int32_t>(7)).ValueText(), u"7");
}

// The reader, the text constructor, SetValue of a text and of a dynamic text
// value, and the text converter itself must strip the same quote marks: the
// reader's road and the typed road store one and the same text.
TEST(Storing, EveryRoadOfATextStoresTheSameText) {
  struct Row {
    std::u16string text;
    std::u16string stored;
  };
  // Quote marks are removed from each end as long as there are any, without having to be paired:
  // "abc loses its single one. Marks inside the text stay, and so do the blanks that the outer
  // marks enclosed.
  const Row rows[] = {
      {u"", u""},         {u"v", u"v"},       {u"\"v\"", u"v"},         {u"\"\"v\"\"", u"v"},
      {u"\"", u""},       {u"\"\"\"", u""},   {u"a\"b", u"a\"b"},       {u"\"a\"b\"", u"a\"b"},
      {u"\"abc", u"abc"}, {u"abc\"", u"abc"}, {u"\"{x,y}\"", u"{x,y}"}, {u"\" a b \"", u" a b "},
  };
  const ITypeStringConverter& text = Configuration::FindTypeStringConverter(Types::String());
  for (const Row& row : rows) {
    SCOPED_TRACE(Printable(row.text));
    const Configuration read = Configuration::LoadFromString(u"k=" + row.text);
    // The text has no section header, so the key is looked up in the first section that the
    // configuration yields.
    EXPECT_EQ((*read.begin())->FindSetting(u"k")->ValueText(), row.stored);
    EXPECT_EQ(Setting(u"k", std::u16string_view(row.text)).ValueText(), row.stored);
    // A different first value makes sure that the text seen afterwards comes from SetValue.
    Setting viaText(u"k", u"before");
    viaText.SetValue(std::u16string_view(row.text));
    EXPECT_EQ(viaText.ValueText(), row.stored);
    Setting viaValue(u"k", u"before");
    viaValue.SetValue(MaybeValue(Text(row.text)));
    EXPECT_EQ(viaValue.ValueText(), row.stored);
    EXPECT_EQ(text.ConvertToString(Text(row.text)), row.stored);
    // The converter strips the marks when reading as well as when writing.
    EXPECT_EQ(text.TryConvertFromString(row.text, Types::String())->Get<std::u16string>(), row.stored);
  }
}

TEST(Storing, ElementTextsFollowTheOutputSettings) {
  LibrarySettingsGuard guard;
  Configuration::SkipInlineComments() = true;
  // Once inline comments are skipped, # no longer calls for quote marks, but a blank still does.
  EXPECT_EQ(Setting(u"k", std::vector<std::u16string>{u"a#b", u"c d"}).ValueText(), u"{a#b,\"c d\"}");
  Configuration::SkipInlineComments() = false;
  Configuration::ArraySeparator() = u';';
  EXPECT_EQ(Setting(u"k", std::vector<int32_t>{1, 2}).ValueText(), u"{1;2}");
}

TEST(Storing, AnArrayOfArraysIsRefusedAndTheSettingKeepsItsValue) {
  Setting setting(u"k", std::vector<int32_t>{5});
  try {
    setting.SetValue(ToValue(std::vector<std::vector<int32_t>>{{1}, {2}}));
    // Reached when nothing was thrown. It records the failure without throwing, so the handler
    // below does not run.
    ADD_FAILURE() << "no error";
  } catch (const ArgumentException& e) {
    // The value is an array of Int32[], and the message names that element type, not the type of
    // the whole value.
    EXPECT_EQ(e.Message(),
              u"Jagged arrays are not supported. The type you have specified is 'Int32[]', but 'Int32' was expected.");
  }
  EXPECT_EQ(setting.ValueText(), u"{5}");
  EXPECT_EQ(setting.ArraySize(), 1);

  // With deeper nesting the expected type is the innermost one: String[][] leads to String, not to
  // String[].
  const ArgumentException deep =
      Setting::CreateJaggedArraysNotSupportedEx(Types::ArrayOf(Types::ArrayOf(Types::String())));
  EXPECT_EQ(deep.Message(),
            u"Jagged arrays are not supported. The type you have specified is 'String[][]', but 'String' was "
            u"expected.");
}

// Builds an Int32 array of rank 2. The elements form one flat list, and nothing checks that their
// number is the product of the lengths, so callers must match them: {1, 2} takes two elements and
// {0, 3} takes none.
Value TwoDimensional(std::vector<size_t> lengths, std::vector<Value> elements) {
  auto array = std::make_shared<ArrayValue>();
  array->Lengths = std::move(lengths);
  array->Elements = std::move(elements);
  return Value(Types::ArrayOf(Types::Int32(), 2), std::shared_ptr<const ArrayValue>(std::move(array)));
}

TEST(Storing, AnArrayOfTwoDimensionsIsRefusedUnlessItIsEmpty) {
  Setting setting(u"k", u"before");
  EXPECT_THROW(setting.SetValue(TwoDimensional({1, 2}, {ToValue(int32_t{1}), ToValue(int32_t{2})})), ArgumentException);
  EXPECT_EQ(setting.ValueText(), u"before");
  EXPECT_EQ(setting.ArraySize(), -1);

  // One length of 0 leaves no elements, so the array is stored as {} like any other empty one,
  // whatever the second length is.
  setting.SetValue(TwoDimensional({0, 3}, {}));
  EXPECT_EQ(setting.ValueText(), u"{}");
  EXPECT_EQ(setting.ArraySize(), 0);
}

TEST(Storing, AFailingConversionLeavesTheSettingUnchanged) {
  // A caller type without a text conversion: the fallback converter raises.
  const Type opaque = Types::Other(u"My.Opaque", nullptr);
  Setting setting(u"k", u"{a}");
  ASSERT_EQ(setting.ArraySize(), 1);

  EXPECT_THROW(setting.SetValue(Value(opaque, std::any(1))), SettingValueCastException);
  auto array = std::make_shared<ArrayValue>();
  array->Lengths = {2};
  // The first element converts and the second does not. The error comes halfway through the array,
  // and no partly built text may reach the setting.
  array->Elements = {ToValue(int32_t{1}), Value(opaque, std::any(2))};
  EXPECT_THROW(setting.SetValue(Value(Types::ArrayOf(opaque), std::shared_ptr<const ArrayValue>(array))),
               SettingValueCastException);
  EXPECT_EQ(setting.ValueText(), u"{a}");
  EXPECT_EQ(setting.ArraySize(), 1);
  // The constructor converts in the same way, so it raises the same error.
  EXPECT_THROW(Setting(u"k", Value(opaque, std::any(3))), SettingValueCastException);
}

// ---- Output quoting -------------------------------------------------------

struct OutputCase {
  const char* name;
  std::u16string text;
  std::u16string output;
  // Both options are off unless a row turns them on, so most rows can leave them out.
  bool rawValues = false;
  bool skipInlineComments = false;
};

class OutputQuotingLocalized : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputQuotingLocalized, AddsQuoteMarksOnlyWhereTheTextNeedsThem) {
  LibrarySettingsGuard guard;
  Configuration::WriteRawValues() = GetParam().rawValues;
  Configuration::SkipInlineComments() = GetParam().skipInlineComments;
  EXPECT_EQ(Setting::GetValueForOutput(GetParam().text), GetParam().output);
}

// A text gets quote marks if it holds a blank or a comment character, unless it is already
// enclosed in braces or quote marks. Control and invisible characters at the ends are overlooked
// when looking for that enclosure, but a tab is not. Marks inside the text are not escaped. Raw
// output adds none at all, and skipping inline comments lifts the rule for comment characters
// while blanks still count.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputQuotingLocalized,
    testing::Values(OutputCase{"plain", u"abc", u"abc"}, OutputCase{"blank", u"a b", u"\"a b\""},
                    OutputCase{"hash", u"a#b", u"\"a#b\""}, OutputCase{"semicolon", u"a;b", u"\"a;b\""},
                    OutputCase{"tab_is_no_blank", u"a\tb", u"a\tb"}, OutputCase{"empty", u"", u""},
                    OutputCase{"braced_with_blank", u"{a b}", u"{a b}"},
                    OutputCase{"braced_with_hash", u"{a#b}", u"{a#b}"},
                    OutputCase{"unclosed_brace", u"{a b", u"\"{a b\""},
                    OutputCase{"already_quoted", u"\"a b\"", u"\"a b\""}, OutputCase{"one_quote_mark", u"\"", u"\""},
                    OutputCase{"inner_quoted_word", u"say \"hi\" now", u"\"say \"hi\" now\""},
                    OutputCase{"soft_hyphen_and_zero_width_space_ignored", u"\u00AD{a b}\u200B", u"\u00AD{a b}\u200B"},
                    OutputCase{"control_character_ignored", u"\x01\"a b\"\x7F", u"\x01\"a b\"\x7F"},
                    OutputCase{"tab_before_brace_counts", u"\t{a b}", u"\"\t{a b}\""},
                    OutputCase{"letter_before_brace_counts", u"x{a b}", u"\"x{a b}\""},
                    OutputCase{"raw_blank", u"a b", u"a b", true}, OutputCase{"raw_hash", u"a#b", u"a#b", true},
                    OutputCase{"skip_inline_hash", u"a#b", u"a#b", false, true},
                    OutputCase{"skip_inline_blank_still_quoted", u"a b", u"\"a b\"", false, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OutputQuotingSettings, CommentCharactersComeFromTheLibrarySetting) {
  LibrarySettingsGuard guard;
  // Replaces the whole set, so ! now calls for quote marks and # no longer does.
  Configuration::CommentChars() = {u'!'};
  EXPECT_EQ(Setting::GetValueForOutput(u"a!b"), u"\"a!b\"");
  EXPECT_EQ(Setting::GetValueForOutput(u"a#b"), u"a#b");
}

// ---- Typed reads ----------------------------------------------------------

template <class T>
struct ReadCase {
  std::u16string text;
  T expected;
};

TEST(TypedRead, OptionalIntegers) {
  // Empty text means no value for an optional target. Blanks around the number are allowed, and
  // "12" has already lost its quote marks when it was stored.
  for (const auto& row :
       std::vector<ReadCase<std::optional<int32_t>>>{{u"", std::nullopt}, {u"5", 5}, {u" -7 ", -7}, {u"\"12\"", 12}}) {
    SCOPED_TRACE(Printable(row.text));
    EXPECT_EQ(Setting(u"k", row.text).GetValue<std::optional<int32_t>>(), row.expected);
  }
}

TEST(TypedRead, PlainValues) {
  // A plain target cannot express a missing value, so empty text gives zero. For bool further down
  // it gives false.
  EXPECT_EQ(Setting(u"k", u"").GetValue<int32_t>(), 0);
  EXPECT_EQ(Setting(u"k", u"42").GetValue<int32_t>(), 42);
  EXPECT_EQ(Setting(u"k", u"255").GetValue<uint8_t>(), 255);
  EXPECT_EQ(Setting(u"k", u"Yes").GetValue<bool>(), true);
  EXPECT_EQ(Setting(u"k", u"").GetValue<bool>(), false);
  EXPECT_EQ(Setting(u"k", u"x").GetValue<char16_t>(), u'x');
  EXPECT_EQ(Setting(u"k", u"a\"b").GetValue<std::u16string>(), u"a\"b");
  EXPECT_EQ(Setting(u"k", ToValue(true)).GetValue<bool>(), true);
}

TEST(TypedRead, CallerEnumerationsRoundTripThroughTheSetting) {
  Setting setting(u"k", Color::Green);
  EXPECT_EQ(setting.ValueText(), u"Green");
  EXPECT_EQ(setting.GetValue<Color>(), Color::Green);
  // The name is also accepted with the full type name in front.
  EXPECT_EQ(Setting(u"k", u"My.Color.Green").GetValue<std::optional<Color>>(), Color::Green);
  // Empty text gives the enumerator with the value 0, which is Red here.
  EXPECT_EQ(Setting(u"k", u"").GetValue<Color>(), Color::Red);
  EXPECT_EQ(Setting(u"k", std::vector<Color>{Color::Red, Color::Green}).ValueText(), u"{Red,Green}");
  // Names are matched with regard to case, so green is not Green.
  EXPECT_THROW(Setting(u"k", u"green").GetValue<Color>(), SettingValueCastException);
}

TEST(TypedRead, AnUnconvertibleTextNamesTheUnderlyingTypeAndHasNoCause) {
  struct Row {
    const char* name;
    std::function<void()> read;
  };
  Setting setting(u"k", u"x");
  // Both targets must give the same message: the optional one reports Int32, the type inside it,
  // and not the optional type.
  for (const Row& row : {Row{"optional", [&] { setting.GetValue<std::optional<int32_t>>(); }},
                         Row{"plain", [&] { setting.GetValue<int32_t>(); }}}) {
    SCOPED_TRACE(row.name);
    try {
      row.read();
      ADD_FAILURE() << "no error";
    } catch (const SettingValueCastException& e) {
      EXPECT_EQ(e.Message(), u"Failed to convert value 'x' to type " + Types::Int32()->FullName() + u".");
      EXPECT_EQ(e.InnerException(), nullptr);
    }
  }
  // A well-formed number that is out of range fails like any other text: uint8_t ends at 255.
  EXPECT_THROW(Setting(u"k", u"256").GetValue<uint8_t>(), SettingValueCastException);
}

TEST(TypedRead, AnArrayTargetIsRefusedWhateverTheText) {
  // The texts are empty, a valid array and no array. All three are refused alike, so the target
  // type decides and not the content.
  for (const std::u16string text : {u"", u"{1,2}", u"abc"}) {
    SCOPED_TRACE(Printable(text));
    Setting setting(u"k", text);
    try {
      setting.GetValue<std::vector<int32_t>>();
      ADD_FAILURE() << "no error";
    } catch (const InvalidOperationException& e) {
      EXPECT_EQ(e.Message(), u"To obtain an array value, use GetValueArray() instead of GetValue().");
    }
  }
}

TEST(TypedRead, AnArrayTextIsRefusedForScalarTargetsAndStringValue) {
  const std::u16string message = u"The setting represents an array. Use GetValueArray() to obtain its value.";
  // Three ways to hold an array: a stored array, a text that became one when its quote marks were
  // removed, and braces around nothing. The last one shows that a size of 0 still counts as an
  // array.
  Setting stored(u"k", std::vector<int32_t>{1, 2});
  Setting scalar(u"k", u"\"{x,y}\"");
  Setting empty(u"k", u" { } ");
  for (Setting* setting : {&stored, &scalar, &empty}) {
    SCOPED_TRACE(Printable(setting->ValueText()));
    try {
      setting->GetValue<int32_t>();
      ADD_FAILURE() << "no error";
    } catch (const InvalidOperationException& e) {
      EXPECT_EQ(e.Message(), message);
    }
    try {
      setting->StringValue();
      ADD_FAILURE() << "no error";
    } catch (const InvalidOperationException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(TypedRead, StringValueDropsSurroundingQuoteMarksOnly) {
  EXPECT_EQ(Setting(u"k", u"Player One").StringValue(), u"Player One");
  EXPECT_EQ(Setting(u"k", u"a\"b").StringValue(), u"a\"b");
  // A text that merely begins with a brace has size -1, so it is returned like any other.
  EXPECT_EQ(Setting(u"k", u"{a").StringValue(), u"{a");
  EXPECT_EQ(Setting(u"k", u"").StringValue(), u"");
}

TEST(TypedRead, CreateObjectFromStringUnwrapsOptionalTypes) {
  // Empty text and an optional type give no value. The same text with plain Int32, at the end of
  // this test, gives 0.
  EXPECT_EQ(Setting::CreateObjectFromString(u"", Types::OptionalOf(Types::Int32())), std::nullopt);
  const MaybeValue five = Setting::CreateObjectFromString(u"5", Types::OptionalOf(Types::Int32()));
  ASSERT_TRUE(five.has_value());
  // The value carries the inner type Int32, not the optional type that was asked for.
  EXPECT_EQ(five->GetType(), Types::Int32());
  EXPECT_EQ(five->Get<int32_t>(), 5);
  const MaybeValue zero = Setting::CreateObjectFromString(u"", Types::Int32());
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->Get<int32_t>(), 0);
}

}  // namespace
}  // namespace Ini
