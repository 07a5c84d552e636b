#include "config/unicode_tables.h"

#include <gtest/gtest.h>

#include "config/text_compare.h"

namespace {

using Ini::Unicode::IsCollationIgnorable;
using Ini::Unicode::SimpleUpperCase;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct UpperCase {
  const char* name;
  char16_t c;
  char16_t upper;
};

class SimpleUpper : public testing::TestWithParam<UpperCase> {};

TEST_P(SimpleUpper, MapsOneCodeUnit) { EXPECT_EQ(SimpleUpperCase(GetParam().c), GetParam().upper); }

// Ends and oddities of the runs the generator packs: singletons with big
// differences, stride-two pairs, title-case digraphs, letters without a
// capital.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleUpper,
    testing::Values(
        UpperCase{"a", u'a', u'A'}, UpperCase{"z", u'z', u'Z'}, UpperCase{"capital_stays", u'Q', u'Q'},
        UpperCase{"digit_stays", u'7', u'7'}, UpperCase{"e_acute", u'\u00E9', u'\u00C9'},
        UpperCase{"y_diaeresis", u'\u00FF', u'\u0178'}, UpperCase{"micro_sign", u'\u00B5', u'\u039C'},
        UpperCase{"sharp_s_has_none", u'\u00DF', u'\u00DF'}, UpperCase{"capital_sharp_s_stays", u'\u1E9E', u'\u1E9E'},
        UpperCase{"dotless_i", u'\u0131', u'I'}, UpperCase{"long_s", u'\u017F', u'S'},
        UpperCase{"a_macron_pair", u'\u0101', u'\u0100'}, UpperCase{"a_macron_capital_stays", u'\u0100', u'\u0100'},
        UpperCase{"title_dz", u'\u01C5', u'\u01C4'}, UpperCase{"small_dz", u'\u01C6', u'\u01C4'},
        UpperCase{"greek_final_sigma", u'\u03C2', u'\u03A3'}, UpperCase{"cyrillic_ya", u'\u044F', u'\u042F'},
        UpperCase{"fullwidth_a", u'\uFF41', u'\uFF21'}, UpperCase{"georgian_mkhedruli", u'\u10D0', u'\u1C90'},
        UpperCase{"high_surrogate", u'\xD801', u'\xD801'}, UpperCase{"low_surrogate", u'\xDC28', u'\xDC28'}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CollationIgnorable, ControlAndFormatCharactersButNotWhiteSpaceControls) {
  for (char32_t cp :
       {U'\0', U'\x01', U'\x7F', U'\u00AD', U'\u200B', U'\u200D', U'\uFEFF', U'\uFE0F', U'\U000E0001', U'\U000E0041'})
    EXPECT_TRUE(IsCollationIgnorable(cp)) << std::hex << static_cast<uint32_t>(cp);
  for (char32_t cp : {U'\t', U'\n', U'\r', U'\u0085', U' ', U'a', U'{', U'"', U'\u00A0', U'\U0010FFFF', U'\xD800'})
    EXPECT_FALSE(IsCollationIgnorable(cp)) << std::hex << static_cast<uint32_t>(cp);
}

TEST(CollationIgnorable, StartAndEndTestsSkipIgnorablesOnly) {
  using Ini::EndsWithIgnoringIgnorables;
  using Ini::StartsWithIgnoringIgnorables;
  EXPECT_TRUE(StartsWithIgnoringIgnorables(u"\u00AD\u200B{x", u'{'));
  EXPECT_TRUE(StartsWithIgnoringIgnorables(u"\U000E0001{", u'{'));  // a tag character: a surrogate pair
  EXPECT_FALSE(StartsWithIgnoringIgnorables(u"\t{x", u'{'));
  EXPECT_FALSE(StartsWithIgnoringIgnorables(u" {x", u'{'));
  EXPECT_FALSE(StartsWithIgnoringIgnorables(u"\u00AD", u'{'));
  EXPECT_FALSE(StartsWithIgnoringIgnorables(u"", u'{'));
  // U+E007F is stored as DB40 DC7F, and both units must be passed over together before the brace
  // is reached.
  EXPECT_TRUE(EndsWithIgnoringIgnorables(u"x}\u200B\U000E007F", u'}'));
  EXPECT_FALSE(EndsWithIgnoringIgnorables(u"x}a", u'}'));
  // A low surrogate without its high half is an ordinary unit here, so it hides the brace.
  EXPECT_FALSE(EndsWithIgnoringIgnorables(std::u16string(u"x}") + char16_t(0xDC00), u'}'));
}

}  // namespace
