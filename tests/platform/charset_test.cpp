// Decoding by byte-order mark and by a named charset.

#include <gtest/gtest.h>

#include "platform/utf.h"

namespace {

using Platform::DecodeByByteOrderMark;
using Platform::DecodeCharset;

TEST(ByteOrderMark, SelectsTheEncodingAndIsDropped) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"none is UTF-8", "a\xC3\xA9", u"a\u00e9"},
      {"UTF-8",
       "\xEF\xBB\xBF"
       "a",
       u"a"},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       u"a"},
      {"UTF-16BE", std::string("\xFE\xFF\0a", 4), u"a"},
      {"UTF-32LE",
       std::string("\xFF\xFE\0\0"
                   "a\0\0\0",
                   8),
       u"a"},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0a", 8), u"a"},
      {"a UTF-16LE mark before NUL text", std::string("\xFF\xFE\0\0", 4), u""},
      {"only the first mark", "\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeByByteOrderMark(c.Bytes), c.Text);
  }
}

TEST(NamedCharset, DecodesOrSaysItDoesNotKnowIt) {
  struct Case {
    const char* Charset;
    std::string Bytes;
    std::optional<std::u16string> Text;
  } cases[] = {
      {"UTF-8",
       "\xEF\xBB\xBF"
       "\xC3\xA9",
       u"\u00e9"},
      {"utf8", "\xFF", u"\uFFFD"},
      {"utf-16", std::string("a\0", 2), u"a"},
      {"UTF-16BE", std::string("\0a", 2), u"a"},
      {"iso-8859-1", "caf\xE9", u"caf\u00e9"},
      {"windows-1252", "\x80", u"\u20AC"},
      // Bytes the code page leaves undefined are invalid, not C1 controls.
      {"windows-1252",
       "a\x81\x8D\x8F\x90\x9D"
       "b",
       u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
       "b"},
      {"windows-1251", "\x98\xC0", u"\uFFFD\u0410"},
      {"windows-1253", "\xAA\xC1", u"\uFFFD\u0391"},
      {"iso-8859-1", "\x81", u"\u0081"},  // C1 controls are part of ISO 8859
      {"us-ascii",
       "a\xC3"
       "b",
       u"a\uFFFD"
       "b"},
      {"shift_jis", "\x82\xA0\x82", u"\u3042\uFFFD"},  // a sequence cut off at the end
      {"no-such-charset", "a", std::nullopt},
      {"", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Charset);
    EXPECT_EQ(DecodeCharset(c.Bytes, c.Charset), c.Text);
  }
}

// Legacy charsets: the Windows build decodes them through the code page its
// name gives (a prefix and digits, or a known alias), the POSIX one through
// iconv; both must read the same text.
TEST(NamedCharset, CodePageCharsetsDecodeAlike) {
  struct Case {
    const char* Charset;
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"windows-1251", "\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
      {"windows-1250", "\x8A", u"\u0160"},
      {"cp866", "\x8F\xE0\xA8", u"\u041F\u0440\u0438"},
      {"ibm850", "\x82", u"\u00E9"},
      {"ibm437", "\x82\xE1", u"\u00E9\u00DF"},
      {"koi8-r", "\xF0\xD2\xC9", u"\u041F\u0440\u0438"},
      {"iso-8859-5", "\xBF", u"\u041F"},
      {"iso-8859-15", "\xA4", u"\u20AC"},
      {"latin1", "\xE9", u"\u00E9"},
      {"gbk", "\xD6\xD0", u"\u4E2D"},
      {"gb2312", "\xD6\xD0", u"\u4E2D"},
      {"big5", "\xA4\xA4", u"\u4E2D"},
      {"euc-kr", "\xB0\xA1", u"\uAC00"},
      {"shift_jis", "\x82\xA0", u"\u3042"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Charset);
    EXPECT_EQ(DecodeCharset(c.Bytes, c.Charset), std::optional<std::u16string>(c.Text));
  }
}

}  // namespace
