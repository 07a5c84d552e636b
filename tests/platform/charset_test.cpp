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
      {"UTF-8", "\xEF\xBB\xBF" "a", u"a"},
      {"UTF-16LE", std::string("\xFF\xFE" "a\0", 4), u"a"},
      {"UTF-16BE", std::string("\xFE\xFF\0a", 4), u"a"},
      {"UTF-32LE", std::string("\xFF\xFE\0\0" "a\0\0\0", 8), u"a"},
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
      {"UTF-8", "\xEF\xBB\xBF" "\xC3\xA9", u"\u00e9"},
      {"utf8", "\xFF", u"\uFFFD"},
      {"utf-16", std::string("a\0", 2), u"a"},
      {"UTF-16BE", std::string("\0a", 2), u"a"},
      {"iso-8859-1", "caf\xE9", u"caf\u00e9"},
      {"windows-1252", "\x80", u"\u20AC"},
      // Bytes the code page leaves undefined are invalid, not C1 controls.
      {"windows-1252", "a\x81\x8D\x8F\x90\x9D" "b", u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" "b"},
      {"windows-1251", "\x98\xC0", u"\uFFFD\u0410"},
      {"windows-1253", "\xAA\xC1", u"\uFFFD\u0391"},
      {"iso-8859-1", "\x81", u"\u0081"},  // C1 controls are part of ISO 8859
      {"us-ascii", "a\xC3" "b", u"a\uFFFD" "b"},
      {"shift_jis", "\x82\xA0\x82", u"\u3042\uFFFD"},  // a sequence cut off at the end
      {"no-such-charset", "a", std::nullopt},
      {"", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Charset);
    EXPECT_EQ(DecodeCharset(c.Bytes, c.Charset), c.Text);
  }
}

}  // namespace
