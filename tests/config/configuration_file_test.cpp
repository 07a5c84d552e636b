/*
 * Checks the way from raw bytes to a configuration. The decoding rows call DecodeText directly;
 * the loading tests write bytes into a fresh temporary folder and hand the path to
 * Configuration::LoadFromFile. Where the result is a whole configuration, both sides are turned
 * into text with Dump or OutcomeOf and compared as strings, often against LoadFromString on the
 * same text, so the string reader serves as the yardstick for the file reader. The last part reads
 * two settings out of spawn.ini texts through the GetOrCreate calls. Tests that change the comment
 * characters or skip flags hold a LibrarySettingsGuard while they do so.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>
#include <string>

#include "config/configuration.h"
#include "config/errors.h"
#include "config/text_encoding.h"
#include "config/configuration_dump.h"
#include "platform/utf.h"
#include "support/library_settings_guard.h"
#include "support/temp_dir.h"

namespace Ini {
namespace {

using namespace std::string_literals;
using TestSupport::Dump;
using TestSupport::OutcomeOf;
using TestSupport::Visible;

// Converts by way of the path's narrow string. The one test that needs a non-ASCII file name
// converts just the folder here and appends the name in UTF-16 itself.
std::u16string PathOf(const std::filesystem::path& p) { return Platform::U16(p.string()); }

// ---- Decoding ------------------------------------------------------------------

struct DecodeCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold
  // nothing but letters, digits and underscores.
  const char* name;
  // A std::string because many rows hold zero bytes. Such a row needs the s suffix on its literal:
  // a plain literal is converted as a C string and would end at its first \0.
  std::string bytes;
  // With nullopt the bytes alone decide: a byte order mark if there is one, UTF-8 otherwise.
  std::optional<TextEncoding> encoding;
  std::u16string text;
};

class TextDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextDecoding, ByteOrderMarkThenGivenEncoding) {
  // Compared twice on purpose. Visible gives a readable failure message, but it shows a carriage
  // return and a backslash followed by r alike, so the next line compares the exact UTF-16 text as
  // well.
  EXPECT_EQ(Visible(DecodeText(GetParam().bytes, GetParam().encoding)), Visible(GetParam().text));
  EXPECT_EQ(DecodeText(GetParam().bytes, GetParam().encoding), GetParam().text);
}

// FF FE 00 00 can be a UTF-32 mark or a UTF-16 mark followed by a NUL. With no encoding given it
// counts as UTF-32; with UTF-16 little endian given, the NUL stays and the text is "\0a".
// Otherwise a mark beats the given encoding. Invalid UTF-8 gives one U+FFFD per broken-off
// sequence: E2 82 is a proper beginning and gives one, while F0 cannot be followed by 80, so F0 80
// 80 gives three. Some literals are split because a \x escape would swallow a following a or b as
// a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextDecoding,
    testing::Values(DecodeCase{"empty", "", std::nullopt, u""},
                    DecodeCase{"utf8_by_default", "k=\xC3\xA9", std::nullopt, u"k=\u00E9"},
                    DecodeCase{"utf8_mark_dropped", "\xEF\xBB\xBFk=v", std::nullopt, u"k=v"},
                    DecodeCase{"utf8_mark_only_once", "\xEF\xBB\xBF\xEF\xBB\xBF", std::nullopt, u"\uFEFF"},
                    DecodeCase{"invalid_byte_replaced",
                               "a\xFF"
                               "b",
                               std::nullopt, u"a\uFFFDb"},
                    DecodeCase{"truncated_sequence_one_replacement",
                               "a\xE2\x82"
                               "b",
                               std::nullopt, u"a\uFFFDb"},
                    DecodeCase{"invalid_lead_continuations_each_replaced", "\xF0\x80\x80", std::nullopt,
                               u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"utf16le_mark",
                               "\xFF\xFE"
                               "a\0=\0\xE9\0"s,
                               std::nullopt, u"a=\u00E9"},
                    DecodeCase{"utf16be_mark", "\xFE\xFF\0a\0=\0\xE9"s, std::nullopt, u"a=\u00E9"},
                    DecodeCase{"utf32le_mark",
                               "\xFF\xFE\0\0"
                               "a\0\0\0\x00\xF6\x01\0"s,
                               std::nullopt, u"a\U0001F600"},
                    DecodeCase{"utf32be_mark", "\0\0\xFE\xFF\0\0\0a"s, std::nullopt, u"a"},
                    DecodeCase{"utf16le_mark_alone", "\xFF\xFE", std::nullopt, u""},
                    DecodeCase{"utf16le_mark_with_odd_byte",
                               "\xFF\xFE"
                               "a",
                               std::nullopt, u"\uFFFD"},
                    DecodeCase{"given_utf16le_without_mark", "a\0b\0"s, TextEncoding::Utf16LittleEndian, u"ab"},
                    DecodeCase{"given_utf16be_without_mark", "\0a\0b"s, TextEncoding::Utf16BigEndian, u"ab"},
                    DecodeCase{"given_utf32le_without_mark", "a\0\0\0"s, TextEncoding::Utf32LittleEndian, u"a"},
                    DecodeCase{"given_utf32be_without_mark", "\0\0\0a"s, TextEncoding::Utf32BigEndian, u"a"},
                    DecodeCase{"given_utf16le_own_mark_before_utf32_mark",
                               "\xFF\xFE\0\0"
                               "a\0"s,
                               TextEncoding::Utf16LittleEndian, u"\0a"s},
                    DecodeCase{"given_encoding_loses_to_other_mark",
                               "\xFF\xFE"
                               "a\0"s,
                               TextEncoding::Utf16BigEndian, u"a"},
                    DecodeCase{"given_utf8_loses_to_utf16_mark", "\xFE\xFF\0a"s, TextEncoding::Utf8, u"a"},
                    DecodeCase{"given_utf32le_own_mark",
                               "\xFF\xFE\0\0"
                               "a\0\0\0"s,
                               TextEncoding::Utf32LittleEndian, u"a"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Loading a file ------------------------------------------------------------

TEST(LoadFromFile, MissingFileIsNotFound) {
  TestSupport::TempDir dir;
  const std::u16string path = PathOf(dir.Path() / "spawn.ini");
  try {
    Configuration::LoadFromFile(path);
    // Reached when the load returns normally. An exception of another type is not caught here and
    // also fails the test, so the kind of error is checked too.
    FAIL() << "no error";
  } catch (const FileNotFoundException& e) {
    EXPECT_EQ(e.Message(), u"Configuration file not found.");
    // The error must carry the path exactly as the caller passed it.
    EXPECT_EQ(e.FileName(), path);
  }
}

TEST(LoadFromFile, FolderIsNotFound) {
  TestSupport::TempDir dir;
  // The folder does exist, so a bare test for existence would let it through; the path has to name
  // a file.
  EXPECT_THROW(Configuration::LoadFromFile(PathOf(dir.Path())), FileNotFoundException);
}

// A NUL cuts a path short for the system; the existence test must not
// answer for the shorter path that happens to name a file.
TEST(LoadFromFile, PathWithNulIsNotFound) {
  TestSupport::TempDir dir;
  const std::u16string existing = PathOf(dir.Write("spawn.ini", "[s]\r\nk=v"));
  // The NUL is appended as a character because a literal such as u"\0x" would be taken as an empty
  // string. Cut at the NUL, both paths would name the file just written.
  for (const std::u16string& path : {existing + u'\0', existing + u'\0' + u"x"}) {
    SCOPED_TRACE(Visible(path));
    try {
      Configuration::LoadFromFile(path);
      FAIL() << "no error";
    } catch (const FileNotFoundException& e) {
      EXPECT_EQ(e.Message(), u"Configuration file not found.");
      // The reported name still has the NUL and whatever follows it.
      EXPECT_EQ(e.FileName(), path);
    }
  }
}

// A surrogate without its partner has no byte form on POSIX; converted with
// replacement it would name the file whose name has U+FFFD in its place.
TEST(LoadFromFile, PathWithALoneSurrogateIsNotFoundOnPosix) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names files in UTF-16 itself: a lone surrogate is a name it can hold";
#endif
  TestSupport::TempDir dir;
  const std::u16string folder = PathOf(dir.Path()) + u"/";
  // EF BF BD is U+FFFD in UTF-8, so this file has the very name that a replacing conversion would
  // produce.
  dir.Write("spawn\xEF\xBF\xBD.ini", "[s]\r\nk=v");
  // Loading the file by its true name first shows that it is there and readable. Without this, the
  // refusals below could merely mean that the file was never written.
  EXPECT_NE(Configuration::LoadFromFile(folder + u"spawn\uFFFD.ini").FindSection(u"s"), nullptr)
      << "the file itself loads";
  for (const std::u16string& name : {u"spawn"s + char16_t(0xD800) + u".ini", u"spawn"s + char16_t(0xDC00) + u".ini"}) {
    SCOPED_TRACE(Visible(name));
    try {
      Configuration::LoadFromFile(folder + name);
      FAIL() << "no error";
    } catch (const FileNotFoundException& e) {
      EXPECT_EQ(e.Message(), u"Configuration file not found.");
    }
  }
}

TEST(LoadFromFile, NoPath) {
  // An absent path and an empty one are treated alike: both are a missing argument, reported
  // before any question of whether a file exists.
  for (const std::optional<std::u16string_view> path :
       {std::optional<std::u16string_view>(), std::optional<std::u16string_view>(u"")}) {
    try {
      Configuration::LoadFromFile(path);
      FAIL() << "no error";
    } catch (const MissingArgumentException& e) {
      EXPECT_EQ(e.ParamName(), u"filename");
    }
  }
}

TEST(LoadFromFile, ByteOrderMarksChooseTheDecoding) {
  TestSupport::TempDir dir;
  // All rows encode this one text, so a single picture serves as the expected result. The é shows
  // a wrong decoding at once: it is C3 A9 in UTF-8 but the single unit 00E9 in UTF-16.
  const std::string expected = Dump(Configuration::LoadFromString(u"[s]\r\nk = v\u00E9 ; c"));
  struct Row {
    const char* name;
    std::string bytes;
    std::optional<TextEncoding> encoding;
  };
  // The last row has no mark and can be read correctly only because its encoding is passed in; the
  // others pass none.
  const Row rows[] = {
      {"plain", "[s]\r\nk = v\xC3\xA9 ; c", std::nullopt},
      {"utf8_mark", "\xEF\xBB\xBF[s]\r\nk = v\xC3\xA9 ; c", std::nullopt},
      {"utf16le_mark", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0 \0=\0 \0v\0\xE9\0 \0;\0 \0c\0"s, std::nullopt},
      {"utf16be_mark", "\xFE\xFF\0[\0s\0]\0\r\0\n\0k\0 \0=\0 \0v\0\xE9\0 \0;\0 \0c"s, std::nullopt},
      {"given_utf16be", "\0[\0s\0]\0\r\0\n\0k\0 \0=\0 \0v\0\xE9\0 \0;\0 \0c"s, TextEncoding::Utf16BigEndian},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto path = dir.Write(std::string(row.name) + ".ini", row.bytes);
    EXPECT_EQ(Dump(Configuration::LoadFromFile(PathOf(path), row.encoding)), expected);
  }
}

// A UTF-8 file is read from its bytes, each name, value and comment decoded
// alone: every row must read exactly as the file's text decoded whole does,
// errors included. The rows put White_Space forms of two and three bytes,
// invalid and cut-off sequences, and lines longer than one scan step next to
// the places where texts are cut.
TEST(LoadFromFile, Utf8BytesReadAsTheirDecodedText) {
  TestSupport::TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<char16_t> commentChars = {u'#', u';'};
  };
  // Several rows cut a sequence right before a character the reader looks for: in "[s\xE4\xBD]"
  // the bracket must still close the head and not be taken as the missing third byte. E3 80 before
  // a line break is the start of U+3000 (E3 80 80) but not white space, so it must come out as
  // U+FFFD and not be trimmed.
  const Row rows[] = {
      {"nbsp_and_ideographic_space_trimmed", "[s]\r\nk =\xC2\xA0v\xE3\x80\x80\r\n\xC2\xA0q\xC2\x85= w"},
      {"head_with_em_space_and_line_separator", "\xE2\x80\x83[s]\xE2\x80\xA8\r\nk=v"},
      {"ogham_space_and_narrow_spaces", "[s]\r\nk\xE1\x9A\x80=\xE2\x80\xAFv\xE2\x81\x9F"},
      {"line_of_white_space_only_is_blank", "\xE3\x80\x80\xC2\xA0\t\r\nk=v x"},
      {"cut_sequences_before_marks", "[s\xE4\xBD]\r\nk\xE4\xBD=v\xF0\x9F\r\nq=\xE3\x80\r\n"},
      {"invalid_bytes_next_to_white_space", "[s]\r\nk = \xE3\xC2\xA0v\xC2\r\nq = \xE3\x80\x80\xE3\x80"},
      {"stray_continuation_bytes", "[s]\r\n\x80k = \x80\x80v\x80\r\nq=\xBF\xC0\xC1\xF5\xFF"},
      {"non_ascii_comments_and_pre_comments",
       "; \xE7\xBA\xA2\r\n# b\xC2\xA0\r\n[s] ;\xC2\xA0note\xE3\x80\x80\r\n;\xE8\xAD\xA6\r\nk=v #\xF0\x9F\x98\x80"},
      {"quoted_name_and_value", "[s]\r\n\"\xE7\xBA\xA2 k\" junk = \"\xC2\xA0v ; x\"\r\nq = \"\xE3\x80\x80\""},
      {"long_lines_cross_scan_steps",
       "[s]\r\nkkkkkkkkkkkkkkkkkkkkkkk = vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv ; cccccccccccccccccc\r\n"
       "k2 = \"aaaaaaaaaaaaaaaa;bbbbbbbbbbbbbbbbbbbbbbbbbbbb\" ; c\r\n"
       "k3 = aaaaaaaaaaaaaaaaaaaaaaaa\\;bbbbbbbbbbbbbbbbbbbbbbbbb ; c\r\n"},
      {"mixed_breaks_and_mark", "\xEF\xBB\xBF[s]\rk=v\n\nq=w\r\n\r\r\nz=\xE7\xBA\xA2"},
      {"settings_without_head", "k=v\r\nq = \xE7\xBA\xA2"},
      {"unexpected_token_keeps_its_text", "[s]\xC2\xA0\xE7\xBA\xA2\r\n"},
      {"empty_head_name", "[s]\r\n[\xE3\x80\x80]\r\n"},
      {"no_assignment_after_non_ascii", "\xE7\xBA\xA2\r\n"},
      {"non_ascii_comment_character", "[s]\r\nk = v \xC2\xA7 c\r\n\xC2\xA7 p\r\nq=w", {u'\u00A7'}},
      {"no_comment_characters", "[s]\r\nk = v ; c # d", {}},
      {"one_comment_character", "[s]\r\nk = v ; c # d\r\n#p\r\nq=w", {u'#'}},
      // A line's searches read on into the lines after it (the long last
      // line gives them room to): what they see there must not count.
      {"assignment_only_on_the_next_line", "[s]\r\nkey\r\n=v\r\nlonglonglonglonglong=1"},
      {"quote_mark_only_on_the_next_line", "[s]\r\nk=a;b\r\n\"q\"=1\r\nlonglonglonglonglong=1"},
      {"closing_quote_only_on_the_next_line", "[s]\r\n\"k=v\r\n\"=w\r\nlonglonglonglonglong=1"},
      {"comment_character_only_on_the_next_line", "[s]\r\nk=\"a\r\n;b\"\r\nlonglonglonglonglong=1"},
      {"last_line_without_break_near_the_end", "[s]\r\nk=\"abc;d\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSupport::LibrarySettingsGuard guard;
    // Set before either reading, so that both work with the same characters. An empty list means
    // that nothing starts a comment.
    Configuration::CommentChars() = row.commentChars;
    const auto path = dir.Write(std::string(row.name) + ".ini", row.bytes);
    // The expected result is computed, not written down. Rows that fail to parse pass when both
    // ways raise the same error with the same line and message.
    const std::string expected = OutcomeOf([&] { return Configuration::LoadFromString(DecodeText(row.bytes)); });
    EXPECT_EQ(OutcomeOf([&] { return Configuration::LoadFromFile(PathOf(path)); }), expected);
  }
}

// The same over lines built from every mix of the parts where the reader
// takes its short cuts: blanks of one, two and three bytes at either end,
// quote marks, backslashes, comment characters, non-ASCII names and
// values, comment lines before the setting, and both comment flags.
TEST(LoadFromFile, Utf8LinesOfEveryShapeReadAsTheirDecodedText) {
  TestSupport::TempDir dir;
  const std::vector<std::string> leads = {"", " \t", "\xC2\xA0", "\xE3\x80\x80 "};
  const std::vector<std::string> names = {"k", "\"q k\"", "\xE7\xBA\xA2", "k\\", ""};
  const std::vector<std::string> assigns = {"=", " = ", "\xC2\xA0=\xE3\x80\x80", "==", ""};
  const std::vector<std::string> values = {
      "", "v", "\"v\"", "\"\"", "\xE7\xBA\xA2x", "a;b", "\"a#b\"", "v\\;c", "vvvvvvvvvvvvvvvvv"};
  const std::vector<std::string> tails = {"", "\xC2\xA0", " ; t", "\t"};
  const std::vector<std::string> pres = {"", ";a\r\n", " # b \r\n;c\r\n"};
  int n = 0;
  // 0 leaves both flags off, 1 skips inline comments, 2 skips pre-comments. Each round makes 4 * 5
  // * 5 * 9 * 4 = 3600 lines, 10800 files in all.
  for (const int flags : {0, 1, 2}) {
    TestSupport::LibrarySettingsGuard guard;
    Configuration::SkipInlineComments() = flags == 1;
    Configuration::SkipPreComments() = flags == 2;
    for (const auto& lead : leads)
      for (const auto& name : names)
        for (const auto& assign : assigns)
          for (const auto& value : values)
            for (const auto& tail : tails) {
              // The comment lines are taken in turn and are not a further loop, which would triple
              // the number of files: shape 0 gets none, shape 1 gets ";a", shape 2 gets two lines,
              // shape 3 none again. n is raised only when the file is named below.
              const std::string& pre = pres[static_cast<size_t>(n) % pres.size()];
              // The closing z=1 gives the reader a line after the built one. If the built line
              // holds nothing but blanks, comment lines before it belong to z, unless pre-comments
              // are skipped.
              const std::string bytes = "[s]\r\n" + pre + lead + name + assign + value + tail + "\r\nz=1";
              SCOPED_TRACE(bytes + " flags " + std::to_string(flags));
              const auto path = dir.Write("shape" + std::to_string(n++) + ".ini", bytes);
              const std::string expected = OutcomeOf([&] { return Configuration::LoadFromString(DecodeText(bytes)); });
              // ASSERT stops at the first shape that differs; EXPECT could report thousands of
              // failures with one cause.
              ASSERT_EQ(OutcomeOf([&] { return Configuration::LoadFromFile(PathOf(path)); }), expected);
            }
  }
}

TEST(LoadFromFile, ParseErrorsPassThrough) {
  TestSupport::TempDir dir;
  const auto path = dir.Write("bad.ini", "[s]\r\n\r\nno assignment\r\n");
  try {
    Configuration::LoadFromFile(PathOf(path));
    FAIL() << "no error";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.LineNumber(), 3);
  }
}

// ---- spawn.ini as a game writes it ------------------------------------------------

struct SpawnCase {
  const char* name;
  std::string bytes;
  // For this and localGame, an empty text stands both for a setting without a value and for one
  // that is not in the file.
  std::u16string playerName;
  std::u16string localGame;
};

class SpawnIni : public testing::TestWithParam<SpawnCase> {};

TEST_P(SpawnIni, NameAndLocalGame) {
  TestSupport::TempDir dir;
  const auto path = PathOf(dir.Write("spawn.ini", GetParam().bytes));
  // Each value is read from a freshly loaded file, as the program does.
  Configuration forName = Configuration::LoadFromFile(path);
  // GetOrCreate makes an empty section or setting where none is found, so a missing name reads as
  // an empty text and there is no null pointer to test for. It also changes the configuration,
  // which is why the second value is read from a new load.
  EXPECT_EQ(forName.GetOrCreateSection(u"Settings")->GetOrCreateSetting(u"Name")->StringValue(), GetParam().playerName);
  Configuration forLocalGame = Configuration::LoadFromFile(path);
  EXPECT_EQ(forLocalGame.GetOrCreateSection(u"Settings")->GetOrCreateSetting(u"LocalGame")->StringValue(),
            GetParam().localGame);
}

// The mark must be dropped before the first line is read, or the ';' would not be its first
// character. [Other1] has a Name of its own, which must not be mistaken for the one in [Settings].
// No byte is zero, so the plain array converts to std::string whole.
const char kGameSpawnIni[] =
    "\xEF\xBB\xBF"
    "; generated by the game client\r\n"
    "[Settings]\r\n"
    "Name=Commander Zo\xC3\xAB\r\n"
    "Scenario=spawnmap.ini\r\n"
    "UIGameMode=Battle\r\n"
    "UIMapName=\"Heck Freezes Over\"\r\n"
    "GameSpeed=0\r\n"
    "Seed=1847361\r\n"
    "Credits=10000\r\n"
    "ShortGame=Yes\r\n"
    "LocalGame=ZE\r\n"
    "Side=2 ; Yuri\r\n"
    "Color=3\r\n"
    "\r\n"
    "[Other1]\r\n"
    "Name=Kane\r\n"
    "Side=0\r\n"
    "Color=1\r\n"
    "Ip=127.0.0.1\r\n"
    "Port=1235\r\n"
    "\r\n"
    "[HouseHandicaps]\r\n"
    "Multi1=-1\r\n"
    "\r\n"
    "[Tunnel]\r\n"
    "Ip=192.0.2.10\r\n"
    "Port=50001\r\n";

// Section and setting names are found whatever their case. With two [Settings] heads the first is
// used even though it is empty, so Name=second is not seen. In "A ; B" the first ';' lies between
// quote marks and stays in the value, while the second has no quote mark after it and starts a
// comment. The bytes 42 04 in the UTF-16 row are U+0442.
INSTANTIATE_TEST_SUITE_P(
    Files, SpawnIni,
    testing::Values(
        SpawnCase{"game_file", kGameSpawnIni, u"Commander Zo\u00EB", u"ZE"},
        SpawnCase{"keys_in_other_case", "[settings]\nNAME=p\nlocalgame=abc\n", u"p", u"abc"},
        SpawnCase{"quoted_name_with_comment_character", "[Settings]\r\nName = \"A ; B\" ; player\r\n", u"A ; B", u""},
        SpawnCase{"inline_comment_after_name", "[Settings]\r\nName=Tanya # me\r\nLocalGame=\r\n", u"Tanya", u""},
        SpawnCase{"first_of_two_sections_wins", "[Settings]\r\n[Settings]\r\nName=second\r\n", u"", u""},
        SpawnCase{"missing_section", "[Other]\r\nName=x\r\n", u"", u""},
        SpawnCase{"settings_before_any_head_are_not_in_settings", "Name=x\r\nLocalGame=y\r\n", u"", u""},
        SpawnCase{"empty_file", "", u"", u""},
        SpawnCase{"utf16_file", "\xFF\xFE[\0S\0e\0t\0t\0i\0n\0g\0s\0]\0\n\0N\0a\0m\0e\0=\0\x42\x04\n\0"s, u"\u0442",
                  u""},
        SpawnCase{"invalid_utf8_in_name", "[Settings]\r\nName=Zo\xEB\r\n", u"Zo\uFFFD", u""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpawnIniRefused, BracedNameIsAnArray) {
  TestSupport::TempDir dir;
  const auto path = PathOf(dir.Write("spawn.ini", "[Settings]\r\nName={a,b}\r\n"));
  // The load stands outside the EXPECT_THROW because it must succeed: braces are refused only when
  // the value is asked for as a single string.
  Configuration c = Configuration::LoadFromFile(path);
  EXPECT_THROW(c.GetOrCreateSection(u"Settings")->GetOrCreateSetting(u"Name")->StringValue(),
               InvalidOperationException);
}

TEST(SpawnIniRefused, EmptyHead) {
  TestSupport::TempDir dir;
  const auto path = PathOf(dir.Write("spawn.ini", "[Settings]\r\nName=x\r\n[]\r\n"));
  // One empty head refuses the whole file, although the section before it is sound. The error is
  // about a missing argument and is not a ParserException.
  EXPECT_THROW(Configuration::LoadFromFile(path), MissingArgumentException);
}

}  // namespace
}  // namespace Ini
