/*
 * Pins down how configuration text is read, mostly through Configuration::LoadFromString. Readable
 * texts are compared by their Dump, which shows sections, settings and both kinds of comment in
 * order; refused texts are compared by line number and message. Further tests hold on to sections
 * and settings after their configuration is gone, or share them between loads, to check who keeps
 * them alive. The last part calls ConfigurationReader's line cutter, comment parser and quote test
 * directly, since the results above rest on them. Tests that change the comment characters or skip
 * flags create a LibrarySettingsGuard first.
 */
#include "config/configuration_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/configuration.h"
#include "config/errors.h"
#include "config/configuration_dump.h"
#include "support/library_settings_guard.h"

namespace Ini {
namespace {

using TestSupport::Dump;

// A string literal, so that it joins with the literal written after it. The default section comes
// first in every text that yields a section or setting; a text with nothing but blank and comment
// lines yields no section at all, and its dump is empty.
#define DEFAULT_HEAD "[$IniDefaultSection]\n"

// ---- Texts that read ------------------------------------------------------

struct ReadCase {
  const char* name;
  std::u16string text;
  // The whole expected picture, so an extra section, a lost comment or a changed order fails the
  // row as well.
  std::string dump;
  // The flags come last and default to off, so most rows leave them out. One trailing true skips
  // inline comments; false, true skips pre-comments.
  bool skipInlineComments = false;
  bool skipPreComments = false;
};

class ReaderReads : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderReads, SectionsSettingsAndComments) {
  TestSupport::LibrarySettingsGuard guard;
  // Both flags are set for each row, also when they are false, so a row does not depend on what
  // was set before it.
  Configuration::SkipInlineComments() = GetParam().skipInlineComments;
  Configuration::SkipPreComments() = GetParam().skipPreComments;
  EXPECT_EQ(Dump(Configuration::LoadFromString(GetParam().text)), GetParam().dump);
}

// Quote marks are not paired: a comment character counts as quoted when a mark stands anywhere
// before it and another anywhere after it. In k = "v" ; a "quoted" note the ';' is therefore part
// of the value; the leading quote mark is then stripped, but the inner ones stay because the text
// ends in a letter. A backslash before a comment character turns off comments for the rest of the
// line, so x\;y ; note is kept whole. White space is trimmed before the quote marks are removed
// and not again afterwards, so " " gives one blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderReads,
    testing::Values(
        // What becomes a section, and the reader's default section.
        ReadCase{"empty_text", u"", ""}, ReadCase{"only_blank_and_comment_lines", u"\r\n; a\r\n\r\n# b\r\n   \r\n", ""},
        ReadCase{"head_first_gives_empty_default_section_first", u"[a]\r\nk=v", DEFAULT_HEAD "[a]\nk={v}\n"},
        ReadCase{"settings_before_first_head_go_to_default_section", u"x=1\r\n[a]\r\nk=v",
                 DEFAULT_HEAD "x={1}\n[a]\nk={v}\n"},
        ReadCase{"settings_without_any_head_are_kept", u"x=1\r\ny=2", DEFAULT_HEAD "x={1}\ny={2}\n"},
        ReadCase{"head_naming_the_default_section_is_a_further_section", u"[$IniDefaultSection]\r\n[b]",
                 DEFAULT_HEAD DEFAULT_HEAD "[b]\n"},
        ReadCase{"equal_names_all_kept", u"[a]\r\nk=1\r\nK=2\r\n[A]\r\nk=3",
                 DEFAULT_HEAD "[a]\nk={1}\nK={2}\n[A]\nk={3}\n"},
        // Lines and white space.
        ReadCase{"mixed_line_breaks", u"[a]\rk=1\nl=2\r\n\rm=3\n", DEFAULT_HEAD "[a]\nk={1}\nl={2}\nm={3}\n"},
        ReadCase{"unicode_white_space_trimmed", u"\u3000[a]\u00A0\r\n\t k \u2000=\u205F v \u0085",
                 DEFAULT_HEAD "[a]\nk={v}\n"},
        // Inline comments, quote marks and backslashes.
        ReadCase{"inline_comment", u"[a]\r\nk = x ; note", DEFAULT_HEAD "[a]\nk={x} #{note}\n"},
        ReadCase{"hash_comment_trimmed", u"[a]\r\nk = x #  note  ", DEFAULT_HEAD "[a]\nk={x} #{note}\n"},
        ReadCase{"empty_inline_comment_is_present", u"[a]\r\nk = x ;", DEFAULT_HEAD "[a]\nk={x} #{}\n"},
        ReadCase{"second_comment_character_belongs_to_comment", u"[a]\r\nk = x ;;# c",
                 DEFAULT_HEAD "[a]\nk={x} #{;# c}\n"},
        ReadCase{"comment_character_inside_quoted_value", u"[a]\r\nk = \"x ; y\"", DEFAULT_HEAD "[a]\nk={x ; y}\n"},
        ReadCase{"quote_marks_are_not_paired", u"[a]\r\nk = \"v\" ; a \"quoted\" note",
                 DEFAULT_HEAD "[a]\nk={v\" ; a \"quoted\" note}\n"},
        ReadCase{"comment_after_closed_quotes", u"[a]\r\nk = \"x\" ; note", DEFAULT_HEAD "[a]\nk={x} #{note}\n"},
        ReadCase{"backslash_cancels_all_comments", u"[a]\r\nk = x\\;y ; note", DEFAULT_HEAD "[a]\nk={x\\;y ; note}\n"},
        ReadCase{"backslash_cancels_comments_between_quote_marks", u"[a]\r\nk = \"x\\;y\" ; note",
                 DEFAULT_HEAD "[a]\nk={x\\;y\" ; note}\n"},
        ReadCase{"backslash_before_first_character_of_line", u"[a]\r\n\\;k=1", DEFAULT_HEAD "[a]\n\\;k={1}\n"},
        // Whole-line comments become the next element's pre-comment.
        ReadCase{"semicolon_and_hash_comment_lines", u"; a\r\n# b\r\n[s]", DEFAULT_HEAD "[s] ^{a\\r\\nb}\n"},
        ReadCase{"lone_comment_character_gives_empty_line", u";\r\n[s]", DEFAULT_HEAD "[s] ^{}\n"},
        ReadCase{"empty_comment_lines_kept_inside", u"; a\r\n;\r\n; b\r\n[s]", DEFAULT_HEAD "[s] ^{a\\r\\n\\r\\nb}\n"},
        ReadCase{"blank_lines_between_comments_and_setting", u"[s]\r\n; x\r\n\r\n; y\r\n\r\nk=v",
                 DEFAULT_HEAD "[s]\nk={v} ^{x\\r\\ny}\n"},
        ReadCase{"pre_comment_for_default_section_setting", u"# first\r\nk=v", DEFAULT_HEAD "k={v} ^{first}\n"},
        ReadCase{"pre_comment_taken_once", u"[s]\r\n; x\r\nk=1\r\nl=2", DEFAULT_HEAD "[s]\nk={1} ^{x}\nl={2}\n"},
        ReadCase{"trailing_comment_lines_dropped", u"[s]\r\nk=v\r\n; lost", DEFAULT_HEAD "[s]\nk={v}\n"},
        ReadCase{"head_with_both_comments", u"; above\r\n[s] ; beside", DEFAULT_HEAD "[s] #{beside} ^{above}\n"},
        // Section heads.
        ReadCase{"head_name_trimmed", u"[ Name ]", DEFAULT_HEAD "[Name]\n"},
        ReadCase{"head_comment", u"[a] ; c", DEFAULT_HEAD "[a] #{c}\n"},
        ReadCase{"head_name_ends_at_last_bracket", u"[a]b]", DEFAULT_HEAD "[a]b]\n"},
        ReadCase{"head_backslash_cancels_comment_and_tail_is_ignored", u"[x\\;y] ; c", DEFAULT_HEAD "[x\\;y]\n"},
        ReadCase{"head_tail_comment_between_quote_marks_ignored", u"[a \"] # b\"", DEFAULT_HEAD "[a \"]\n"},
        // Setting names.
        ReadCase{"quoted_name_keeps_blanks", u"[s]\r\n\" a b \" = v", DEFAULT_HEAD "[s]\n a b ={v}\n"},
        ReadCase{"text_after_quoted_name_ignored", u"[s]\r\n\"k\" junk = v", DEFAULT_HEAD "[s]\nk={v}\n"},
        ReadCase{"escaped_quote_mark_stays_in_quoted_name", u"[s]\r\n\"a\\\"b\" = v", DEFAULT_HEAD "[s]\na\\\"b={v}\n"},
        ReadCase{"name_trimmed", u"[s]\r\n  k  =v", DEFAULT_HEAD "[s]\nk={v}\n"},
        // Setting values.
        ReadCase{"value_keeps_further_equals_signs", u"[s]\r\nk = a = b", DEFAULT_HEAD "[s]\nk={a = b}\n"},
        ReadCase{"empty_value", u"[s]\r\nk =", DEFAULT_HEAD "[s]\nk={}\n"},
        ReadCase{"value_in_quote_marks", u"[s]\r\nk = \"v\"", DEFAULT_HEAD "[s]\nk={v}\n"},
        ReadCase{"value_in_double_quote_marks", u"[s]\r\nk = \"\"v\"\"", DEFAULT_HEAD "[s]\nk={v}\n"},
        ReadCase{"quoted_blank", u"[s]\r\nk = \" \"", DEFAULT_HEAD "[s]\nk={ }\n"},
        ReadCase{"only_quote_marks", u"[s]\r\nk = \"\"\"", DEFAULT_HEAD "[s]\nk={}\n"},
        ReadCase{"quoted_white_space_not_trimmed_again", u"[s]\r\nk = \"\tv\t\"", DEFAULT_HEAD "[s]\nk={\tv\t}\n"},
        ReadCase{"inner_quote_marks_stay", u"[s]\r\nk = a\"b", DEFAULT_HEAD "[s]\nk={a\"b}\n"},
        ReadCase{"array_text_stored_as_is", u"[s]\r\nk = {1, 2}", DEFAULT_HEAD "[s]\nk={{1, 2}}\n"},
        // The flags that shape reading.
        ReadCase{"skip_inline_setting_takes_whole_line", u"[s]\r\nk = v ; c", DEFAULT_HEAD "[s]\nk={v ; c}\n", true},
        ReadCase{"skip_inline_head_has_no_comment", u"[s] ; c", DEFAULT_HEAD "[s]\n", true},
        ReadCase{"skip_inline_still_reads_comment_lines", u"; p\r\n[s]", DEFAULT_HEAD "[s] ^{p}\n", true},
        ReadCase{"skip_pre_comments", u"; p\r\n[s] ; c\r\n; q\r\nk=v ; d", DEFAULT_HEAD "[s] #{c}\nk={v} #{d}\n", false,
                 true},
        ReadCase{"skip_pre_comments_then_element_after_buffered_comment", u"; p\r\nk=v", DEFAULT_HEAD "k={v}\n", false,
                 true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReaderReads, CommentCharactersAreReadForEveryLine) {
  TestSupport::LibrarySettingsGuard guard;
  // With '!' as the one comment character, the ';' in a;b is plain text, both for whole-line and
  // for inline comments.
  Configuration::CommentChars() = {u'!'};
  EXPECT_EQ(Dump(Configuration::LoadFromString(u"! c\r\n[s]\r\nk = a;b ! d")), DEFAULT_HEAD "[s] ^{c}\nk={a;b} #{d}\n");
  // With no comment characters the same line has no comment, and "! d" becomes part of the value.
  // The second load must use the new list and not one remembered from the first.
  Configuration::CommentChars() = {};
  EXPECT_EQ(Dump(Configuration::LoadFromString(u"[s]\r\nk = a;b ! d")), DEFAULT_HEAD "[s]\nk={a;b ! d}\n");
}

TEST(ReaderReads, SettingsAreOrdinaryObjectsOfTheModel) {
  Configuration c = Configuration::LoadFromString(u"[Settings]\r\nName = \"Player One\"\r\nk = {1,2}");
  auto section = c.FindSection(u"settings");
  // ASSERT, because the lines below go through this pointer.
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->FindSetting(u"NAME")->StringValue(), u"Player One");
  // The value is stored as the text {1,2}; its reading as an array of two happens on request, just
  // as for a setting made by hand.
  EXPECT_EQ(section->FindSetting(u"k")->ArraySize(), 2);
}

// What a load makes lives in memory of the load, which its elements keep:
// they must stay whole after the configuration is gone, however they were
// handed on, changed or put into lists of other loads (which must not keep
// one another: the sanitizer build sees memory left behind).
TEST(ReaderReads, ElementsOutliveTheConfigurationThatReadThem) {
  std::shared_ptr<Section> section;
  // One setting is left as it was read and the other is changed later, so that both texts from the
  // load and texts set afterwards are checked.
  std::shared_ptr<Setting> setting, changed;
  {
    Configuration c = Configuration::LoadFromString(u"; above\r\n[s] ; head\r\nk = v ; note\r\nq = w\r\nz = x");
    section = c.FindSection(u"s");
    setting = section->FindSetting(u"k");
    changed = section->FindSetting(u"q");
  }
  // The configuration is already destroyed here. Changing a setting must still work, and must
  // leave its name, which came from the load, intact.
  changed->SetValue(std::u16string_view(u"new"));
  changed->SetComment(u"set later");
  EXPECT_EQ(section->Name(), u"s");
  EXPECT_EQ(section->PreComment(), u"above");
  EXPECT_EQ(setting->ValueText(), u"v");
  EXPECT_EQ(setting->Comment(), u"note");
  // Now the test holds neither the configuration nor the section, just the two settings, and each
  // must keep its own texts alive without them.
  section.reset();
  EXPECT_EQ(setting->NameView(), u"k");
  EXPECT_EQ(changed->ValueView(), u"new");
  EXPECT_EQ(changed->CommentView(), u"set later");
  EXPECT_EQ(changed->NameView(), u"q");
}

TEST(ReaderReads, ReadSectionsTakeFurtherSettingsAfterTheirOwn) {
  Configuration c = Configuration::LoadFromString(u"[s]\r\na=1\r\nb=2\r\n[t]\r\nc=3");
  const auto s = c.FindSection(u"s");
  const auto t = c.FindSection(u"t");
  // b is already in the section, so adding it again is refused, and the refusal must leave the
  // list as it was: the order checked below has b once.
  EXPECT_THROW(s->Add(s->FindSetting(u"b")), ArgumentException);
  // This puts the same object into a second section; it is neither copied nor taken out of t. The
  // pointer comparison and the dump below check both halves of that.
  s->Add(t->FindSetting(u"c"));
  s->Add(std::make_shared<Setting>(u"d", std::u16string_view(u"4")));
  // The name is not found, so an empty setting is appended after those added by hand.
  EXPECT_EQ(s->GetOrCreateSetting(u"e")->ValueText(), u"");
  EXPECT_THROW(s->Add(t->FindSetting(u"c")), ArgumentException);
  std::u16string names;
  for (const auto& setting : *s) names += setting->NameView();
  // Settings read from the text come first, and the others follow in the order in which they were
  // added.
  EXPECT_EQ(names, u"abcde");
  EXPECT_EQ(s->FindSetting(u"c"), t->FindSetting(u"c"));
  EXPECT_EQ(Dump(c), DEFAULT_HEAD "[s]\na={1}\nb={2}\nc={3}\nd={4}\ne={}\n[t]\nc={3}\n");
}

TEST(ReaderReads, LoadsHoldingEachOthersSettingsAreFreed) {
  // Held by unique_ptr so that each configuration can be destroyed at a chosen point, while a and
  // b live on.
  auto first = std::make_unique<Configuration>(Configuration::LoadFromString(u"[a]\r\nx=1"));
  auto second = std::make_unique<Configuration>(Configuration::LoadFromString(u"[b]\r\ny=2"));
  const auto a = first->FindSection(u"a");
  const auto b = second->FindSection(u"b");
  // After these two lines each load's section holds a setting of the other load. If a section kept
  // the whole of the other load alive, the two would hold each other and neither would ever be
  // freed.
  a->Add(b->FindSetting(u"y"));
  b->Add(a->FindSetting(u"x"));
  first.reset();
  second.reset();
  // Both configurations are gone, so each borrowed setting is reached only through the section it
  // was added to, and its text must still be there.
  EXPECT_EQ(a->FindSetting(u"y")->ValueText(), u"2");
  EXPECT_EQ(b->FindSetting(u"x")->ValueText(), u"1");
}

// ---- Texts that raise a parse error ----------------------------------------

struct ErrorCase {
  const char* name;
  std::u16string text;
  // Without the "Line n: " in front, which the test adds from the line field.
  std::u16string message;
  // Counted from 1. Blank lines and comment lines count too.
  int32_t line;
};

class ReaderRefuses : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderRefuses, WithTheLineNumber) {
  try {
    Configuration::LoadFromString(GetParam().text);
    FAIL() << "no error";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.LineNumber(), GetParam().line);
    EXPECT_EQ(e.Message(), u"Line " + Platform::U16(std::to_string(GetParam().line)) + u": " + GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderRefuses,
    testing::Values(
        ErrorCase{"unexpected_token", u"[a] x", u"unexpected token ' x'", 1},
        ErrorCase{"unexpected_token_keeps_leading_white_space", u"[a]\t\tx y", u"unexpected token '\t\tx y'", 1},
        ErrorCase{"unexpected_token_quoted_comment_character", u"[a] \"#\"", u"unexpected token ' \"#\"'", 1},
        ErrorCase{"closing_bracket_missing", u"[a", u"closing bracket missing.", 1},
        ErrorCase{"comment_cuts_bracket_off", u"[a;b]", u"closing bracket missing.", 1},
        ErrorCase{"assignment_expected", u"[s]\r\nk v", u"setting assignment expected.", 2},
        ErrorCase{"comment_cuts_assignment_off", u"[s]\r\nk ; = v", u"setting assignment expected.", 2},
        ErrorCase{"name_expected", u"[s]\r\n=v", u"setting name expected.", 2},
        ErrorCase{"empty_quoted_name", u"[s]\r\n\"\"=v", u"setting name expected.", 2},
        ErrorCase{"assignment_tested_before_name", u"[s]\r\n\"\" v", u"setting assignment expected.", 2},
        ErrorCase{"closing_quote_mark_expected", u"[s]\r\n\"k = v", u"closing quote mark expected.", 2},
        ErrorCase{"escaped_quote_mark_does_not_close_name", u"[s]\r\n\"k\\\" = v", u"closing quote mark expected.", 2},
        ErrorCase{"line_number_counts_blank_lines", u"\r\n\r\n\r\nbad", u"setting assignment expected.", 4},
        ErrorCase{"line_number_counts_unicode_blank_lines", u"\t\t\n\u00A0\n\u3000\nbad",
                  u"setting assignment expected.", 4},
        ErrorCase{"line_number_counts_comment_lines", u"; a\r\n# b\r\nk=v\r\nbad", u"setting assignment expected.", 4},
        ErrorCase{"line_number_with_mixed_breaks", u"a=1\rb=2\n\r\n\rbad", u"setting assignment expected.", 5},
        ErrorCase{"first_error_only", u"[s]\r\nbad\r\n[worse", u"setting assignment expected.", 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReaderRefuses, EmptyHeadNameIsAMissingArgumentWithoutLineNumber) {
  // The name is trimmed first, so a blank or a tab between the brackets counts as empty. The third
  // text shows that a setting before the head and a comment after it make no difference.
  for (const std::u16string text : {u"[]", u"[ ]", u"k=v\r\n[\t] ; c"}) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(text));
    try {
      Configuration::LoadFromString(text);
      FAIL() << "no error";
    } catch (const ParserException&) {
      // Caught separately so that a failure says outright that the wrong kind of error was raised.
      FAIL() << "a parse error";
    } catch (const MissingArgumentException& e) {
      EXPECT_EQ(e.ParamName(), u"name");
    }
  }
}

TEST(ReaderRefuses, NoneAsSource) {
  try {
    // No text at all is an error, unlike an empty text, which reads as a configuration without
    // sections.
    Configuration::LoadFromString(std::nullopt);
    FAIL() << "no error";
  } catch (const MissingArgumentException& e) {
    EXPECT_EQ(e.ParamName(), u"source");
  }
}

// ---- The reader's parts -------------------------------------------------------

TEST(ReaderLines, CutAtEveryKindOfBreak) {
  struct Row {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  // Only CR followed by LF is a single break. "\n\r" is therefore two breaks and gives two empty
  // lines, and "a\r\r\nb" is a, an empty line, then b. A break at the very end does not start
  // another line, so "a\r\n" gives one line and an empty text gives none.
  const Row rows[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"\n\r", {u"", u""}},
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"\r\n\r\n", {u"", u""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(TestSupport::Visible(row.text));
    ConfigurationReader::LineReader reader(row.text);
    std::vector<std::u16string> lines;
    // Overwritten by each ReadLine call, so the loop copies every line into a string of its own.
    std::u16string_view line;
    while (reader.ReadLine(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, row.lines);
  }
}

TEST(ReaderComment, PositionAndText) {
  struct Row {
    std::u16string line;
    // Where the comment character stands, counted from 0, or -1 when the line has no comment.
    std::ptrdiff_t index;
    std::optional<std::u16string> text;
  };
  // In k="a;b" ; c the ';' at 4 has quote marks on both sides and is passed over, so the comment
  // starts at 8. Without the closing mark, the ';' at 4 starts the comment.
  const Row rows[] = {
      {u"k=v", -1, std::nullopt},         {u"; a", 0, u"a"},          {u"k=v # c ", 4, u"c"}, {u"k=v #", 4, u""},
      {u"k=\"a;b\" ; c", 8, u"c"},        {u"k=\"a;b", 4, u"b"},  // no quote mark after the ';'
      {u"k=a\\;b ; c", -1, std::nullopt}, {u"\\;", -1, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(TestSupport::Visible(row.line));
    // 99 is not the index of any row, so the check fails if ParseComment leaves index untouched,
    // also when there is no comment and it has to be -1.
    std::ptrdiff_t index = 99;
    const auto text = ConfigurationReader::ParseComment(row.line, index);
    EXPECT_EQ(index, row.index);
    // Tells an absent comment from an empty one: "k=v #" has a comment whose text is empty, "k=v"
    // has none.
    EXPECT_EQ(text.has_value(), row.text.has_value());
    if (text && row.text) {
      EXPECT_EQ(std::u16string(*text), *row.text);
    }
  }
}

TEST(ReaderComment, QuoteMarksBeforeAndAfterAnywhere) {
  // The second argument is the position asked about; here the ';' at 2 has a mark at 0 before it
  // and one at 4 after it.
  EXPECT_TRUE(ConfigurationReader::IsInQuoteMarks(u"\"a;b\"", 2));
  EXPECT_TRUE(ConfigurationReader::IsInQuoteMarks(u"\"a\" ; \"b\"", 4));  // not paired
  EXPECT_FALSE(ConfigurationReader::IsInQuoteMarks(u"\"a;b", 2));
  EXPECT_FALSE(ConfigurationReader::IsInQuoteMarks(u"a;b\"", 1));
  // A mark at the position itself counts neither as before nor as after it.
  EXPECT_FALSE(ConfigurationReader::IsInQuoteMarks(u"\"", 0));
  // Position 3 is just past the end of the three characters: two marks lie before it but none
  // after, so the answer is no.
  EXPECT_FALSE(ConfigurationReader::IsInQuoteMarks(u"\"a\"", 3));
}

}  // namespace
}  // namespace Ini
