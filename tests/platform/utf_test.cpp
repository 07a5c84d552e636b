#include "platform/utf.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string expected;
};

class Utf8Decode : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, DecodesWithOneReplacementPerMaximalInvalidSubpart) {
  EXPECT_EQ(Platform::Utf8ToUtf16(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode,
                         testing::Values(Utf8Case{"ascii", "abc", u"abc"}, Utf8Case{"two_byte", "\xC3\xA9", u"\u00E9"},
                                         Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC"},
                                         Utf8Case{"four_byte_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                                         Utf8Case{"lone_continuation",
                                                  "a\x80"
                                                  "b",
                                                  u"a\uFFFDb"},
                                         Utf8Case{"truncated_three_byte",
                                                  "\xE2\x82"
                                                  "a",
                                                  u"\uFFFDa"},
                                         Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                         Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                                         Utf8Case{"above_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                         Utf8Case{"truncated_four_byte_at_end", "\xF0\x9F\x98", u"\uFFFD"},
                                         Utf8Case{"ff_byte", "\xFF", u"\uFFFD"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Short pieces are widened in overlapping steps whose size depends on the
// length: every length around those steps, all ASCII and with one two-byte
// character at each place, must decode exactly, and the decoder writing to a
// caller's buffer must write nothing past the units it returns.
TEST(Utf8Decode, EveryShortLengthAndPlaceOfANonAsciiCharacter) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t place = 0; place <= length; ++place) {
      std::string bytes;
      std::u16string expected;
      for (size_t i = 0; i < length; ++i) {
        if (i == place) {
          bytes += "\xC3\xA9";
          expected += u'\u00E9';
        } else {
          bytes += static_cast<char>('a' + i % 26);
          expected += static_cast<char16_t>(u'a' + i % 26);
        }
      }
      SCOPED_TRACE("length " + std::to_string(length) +
                   (place < length ? " non-ASCII at " + std::to_string(place) : ""));
      EXPECT_EQ(Platform::Utf8ToUtf16(bytes), expected);
      std::u16string buffer(bytes.size() + 16, u'#');
      const size_t units = Platform::Utf8ToUtf16(bytes, buffer.data());
      EXPECT_EQ(buffer.substr(0, units), expected);
      EXPECT_EQ(buffer.substr(units), std::u16string(buffer.size() - units, u'#'));
    }
  }
}

TEST(Utf16Encode, LoneSurrogatesBecomeReplacement) {
  EXPECT_EQ(Platform::Utf16ToUtf8(u"a\xD800"
                                  "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Platform::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(Platform::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

// The scalar walk that every encoder of the program shares: pairs are one
// scalar, a lone surrogate of either kind is U+FFFD of one unit, and the
// UTF-8 bytes of each length come out right at their boundaries.
TEST(Utf16Scalars, NextScalarThenUtf8Bytes) {
  struct Case {
    const char* Name;
    std::u16string Text;
    char32_t Value;
    size_t Units;
    std::string Utf8;
  } cases[] = {
      {"ascii", u"a", U'a', 1, "a"},
      {"nul", std::u16string(1, u'\0'), 0, 1, std::string(1, '\0')},
      {"last_one_byte", u"\u007F", 0x7F, 1, "\x7F"},
      {"first_two_byte", u"\u0080", 0x80, 1, "\xC2\x80"},
      {"last_two_byte", u"\u07FF", 0x7FF, 1, "\xDF\xBF"},
      {"first_three_byte", u"\u0800", 0x800, 1, "\xE0\xA0\x80"},
      {"last_bmp", u"\uFFFF", 0xFFFF, 1, "\xEF\xBF\xBF"},
      {"pair", u"\U0001F600", 0x1F600, 2, "\xF0\x9F\x98\x80"},
      {"last_pair", u"\U0010FFFF", 0x10FFFF, 2, "\xF4\x8F\xBF\xBF"},
      {"lone_high_at_end", std::u16string(1, char16_t(0xD800)), 0xFFFD, 1, "\xEF\xBF\xBD"},
      {"lone_high_before_text", std::u16string{char16_t(0xDBFF), u'x'}, 0xFFFD, 1, "\xEF\xBF\xBD"},
      {"high_high", std::u16string{char16_t(0xD800), char16_t(0xD800)}, 0xFFFD, 1, "\xEF\xBF\xBD"},
      {"lone_low", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, 0xFFFD, 1, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Platform::ScalarAt scalar = Platform::NextScalar(c.Text, 0);
    EXPECT_EQ(scalar.Value, c.Value);
    EXPECT_EQ(scalar.Units, c.Units);
    std::string bytes;
    Platform::AppendUtf8(bytes, scalar.Value);
    EXPECT_EQ(bytes, c.Utf8);
  }
}

TEST(Utf16Bytes, OddTrailingByteBecomesReplacement) {
  // The length is passed because a plain literal would end at its first NUL. A and NUL form one
  // unit, and B is left without a partner.
  EXPECT_EQ(Platform::Utf16LeToUtf16(std::string("A\0B", 3)), u"A\uFFFD");
  EXPECT_EQ(Platform::Utf16BeToUtf16(std::string("\0A", 2)), u"A");
  // Read little-endian, these bytes are the value D800, a surrogate, which is not a character in
  // UTF-32 either.
  EXPECT_EQ(Platform::Utf32LeToUtf16(std::string("\x00\xD8\x00\x00", 4)), u"\uFFFD");
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(Platform::Trim(u"\u3000\t a b\u00A0\u2028"), u"a b");
  EXPECT_EQ(Platform::Trim(u"\u200Bx\u200B"), u"\u200Bx\u200B");  // not White_Space
  EXPECT_EQ(Platform::Trim(u"   "), u"");
}

// Every code unit against the White_Space list, so that a shortcut for the
// common characters can never drop one of them.
TEST(Trim, WhiteSpaceIsExactlyTheUnicodeList) {
  auto listed = [](char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const char16_t unit = static_cast<char16_t>(c);
    ASSERT_EQ(Platform::IsWhiteSpace(unit), listed(c)) << std::hex << static_cast<uint32_t>(c);
    ASSERT_EQ(Platform::Trim(std::u16string_view(&unit, 1)).empty(), listed(c)) << std::hex << static_cast<uint32_t>(c);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    ASSERT_EQ(Platform::IsAsciiBlank(c), byte < 0x80 && listed(static_cast<char32_t>(byte))) << byte;
    ASSERT_EQ(Platform::TrimUtf8(std::string_view(&c, 1)).empty(), byte < 0x80 && listed(static_cast<char32_t>(byte)))
        << byte;
  }
}

struct SurrogateCase {
  const char* name;
  std::u16string in;
  std::u16string expected;
};

class UnpairedSurrogates : public testing::TestWithParam<SurrogateCase> {};

TEST_P(UnpairedSurrogates, BecomeReplacementWhilePairsStay) {
  EXPECT_EQ(Platform::ReplaceUnpairedSurrogates(GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpairedSurrogates,
                         testing::Values(SurrogateCase{"pair", u"a\U0001F600b", u"a\U0001F600b"},
                                         SurrogateCase{"lone_high_at_end", u"a\xD83D", u"a\uFFFD"},
                                         SurrogateCase{"lone_low_first",
                                                       u"\xDE00"
                                                       "a",
                                                       u"\uFFFDa"},
                                         SurrogateCase{"reversed_pair", u"\xDE00\xD83D", u"\uFFFD\uFFFD"},
                                         SurrogateCase{"high_high_low", u"\xD83D\xD83D\xDE00", u"\uFFFD\U0001F600"},
                                         SurrogateCase{"high_nul_low", std::u16string(u"\xD83D\0\xDE00", 3),
                                                       std::u16string(u"\uFFFD\0\uFFFD", 3)}),
                         [](const auto& test) { return std::string(test.param.name); });

struct FieldCase {
  const char* name;
  std::u16string units;  // the field's code units, NUL padding included
  std::u16string expected;
};

class Utf16LeField : public testing::TestWithParam<FieldCase> {};

// Puts the low byte first: D83D becomes 3D D8.
std::string LittleEndian(std::u16string_view units) {
  std::string bytes;
  for (char16_t c : units) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The one-pass field decoding must give what the three general steps give.
TEST_P(Utf16LeField, ReplacesUnpairedSurrogatesThenDropsEveryNul) {
  const std::string bytes = LittleEndian(GetParam().units);
  // Replacing has to come before the NULs are dropped. For D83D, NUL, DE00 the other order would
  // bring the halves together as U+1F600, where two U+FFFD are expected.
  std::u16string stepwise = Platform::ReplaceUnpairedSurrogates(Platform::Utf16LeToUtf16(bytes));
  std::erase(stepwise, u'\0');
  EXPECT_EQ(Platform::Utf16LeFieldToUtf16(bytes), GetParam().expected);
  EXPECT_EQ(stepwise, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16LeField,
    testing::Values(FieldCase{"padded", std::u16string(u"Map\0\0\0\0\0", 8), u"Map"},
                    FieldCase{"all_nul", std::u16string(16, u'\0'), u""},
                    FieldCase{"no_padding", u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP"},
                    FieldCase{"nul_inside", std::u16string(u"A\0B\0\0", 5), u"AB"},
                    FieldCase{"text_after_padding", std::u16string(u"A\0\0\0C", 5), u"AC"},
                    FieldCase{"pair", std::u16string(u"\U0001F600x\0", 4), u"\U0001F600x"},
                    FieldCase{"pair_at_the_end", u"abc\U0001F600", u"abc\U0001F600"},
                    FieldCase{"lone_high_then_padding", std::u16string(u"a\xD83D\0\0", 4), u"a\uFFFD"},
                    FieldCase{"lone_low_first",
                              u"\xDE00"
                              u"a",
                              u"\uFFFDa"},
                    FieldCase{"high_high_low", u"\xD83D\xD83D\xDE00", u"\uFFFD\U0001F600"},
                    FieldCase{"pair_split_by_nul", std::u16string(u"\xD83D\0\xDE00", 3), u"\uFFFD\uFFFD"},
                    FieldCase{"wider_than_any_field", std::u16string(70, u'z') + std::u16string(u"\0\xD800", 2),
                              std::u16string(70, u'z') + u"\uFFFD"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Utf16LeField, OddTrailingByteBecomesReplacement) {
  // The five bytes are A, a NUL unit that is dropped, and half a unit, which still counts as an
  // error.
  EXPECT_EQ(Platform::Utf16LeFieldToUtf16(std::string("A\0\0\0B", 5)), u"A\uFFFD");
}

// Unlike the field decoder this one keeps NULs, so eight bytes give eight units. 7F is the last
// byte taken over as it is; 80 and above become question marks.
TEST(AsciiDecode, HighBytesBecomeQuestionMarksAndNulsStay) {
  EXPECT_EQ(Platform::AsciiToUtf16(std::string("1.0\0\0\0\0\0", 8)), std::u16string(u"1.0\0\0\0\0\0", 8));
  EXPECT_EQ(Platform::AsciiToUtf16("\x7F\x80\xE9\xFF"), u"\u007F???");
}

}  // namespace
