#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/errors.h"
#include "config/section.h"
#include "config/setting.h"
#include "config/configuration_dump.h"
#include "support/library_settings_guard.h"

namespace Ini {
namespace {

using TestSupport::Dump;
using TestSupport::Visible;

// A macro and not a constant, because adjacent string literals are joined by the compiler and a
// variable could not stand there. The dumps of loaded texts begin with this section even when the
// text does not name it.
#define DEFAULT_HEAD "[$IniDefaultSection]\n"

using OptText = std::optional<std::u16string>;

// The library-wide settings that shape writing (and, for the round trip,
// reading).
struct Flags {
  // The defaults here match the library's own, so a row without flags is written as in a fresh
  // process.
  bool rawValues = false;
  bool skipInline = false;
  bool skipPre = false;
  bool spaces = false;
  char16_t outputCommentChar = u'#';
};

// Sets all five values, so a row's result does not depend on what they were before. The array
// separator and the list of comment characters read by the parser are left alone.
void Apply(const Flags& flags) {
  Configuration::WriteRawValues() = flags.rawValues;
  Configuration::SkipInlineComments() = flags.skipInline;
  Configuration::SkipPreComments() = flags.skipPre;
  Configuration::SpacesAroundEquals() = flags.spaces;
  Configuration::OutputCommentChar() = flags.outputCommentChar;
}

// One section or setting to write; a setting's value is any value the
// model can store (a text unless said otherwise).
struct Elem {
  bool isSection;
  std::u16string name;
  MaybeValue value;
  // None and an empty text differ: without a comment nothing is written, while an empty one still
  // gives the comment character and a blank, as in "k=v # ".
  OptText comment;
  OptText preComment;

  std::shared_ptr<ConfigurationElement> Make() const {
    std::shared_ptr<ConfigurationElement> e;
    if (isSection) e = std::make_shared<Section>(name);
    else e = std::make_shared<Setting>(name, value);
    e->SetComment(comment);
    e->SetPreComment(preComment);
    return e;
  }
};

Elem Sec(std::u16string name, OptText comment = std::nullopt, OptText pre = std::nullopt) {
  return Elem{true, std::move(name), std::nullopt, std::move(comment), std::move(pre)};
}
Elem Set(std::u16string name, std::u16string text, OptText comment = std::nullopt, OptText pre = std::nullopt) {
  // The text is wrapped as a string value and still passes through the text converter, so quote
  // marks at its ends are gone before anything is written.
  return Elem{false, std::move(name), Value(Types::String(), std::move(text)), std::move(comment), std::move(pre)};
}
// Stores a character instead of a text. A lone quote mark given through Set() would be stripped to
// an empty text on storing, so the row that needs one uses this road.
Elem SetChar(std::u16string name, char16_t c) { return Elem{false, std::move(name), ToValue(c), {}, {}}; }

// ---- The written text ------------------------------------------------------

struct WriteCase {
  const char* name;
  Elem element;
  std::u16string text;
  Flags flags = {};
};

class TextFormWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(TextFormWrites, CommentLinesLineAndComment) {
  TestSupport::LibrarySettingsGuard guard;
  // The flags are read while ToString() runs, so they must be in place before the element is
  // written.
  Apply(GetParam().flags);
  EXPECT_EQ(Visible(GetParam().element.Make()->ToString()), Visible(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Elements, TextFormWrites,
    testing::Values(
        WriteCase{"section_alone", Sec(u"s"), u"[s]"},
        WriteCase{"section_name_unchanged", Sec(u" a\"b ;"), u"[ a\"b ;]"},
        WriteCase{"section_with_comments", Sec(u"s", u"c", u"p"), u"# p\r\n[s] # c"},
        WriteCase{"default_section_head", Sec(u"$IniDefaultSection"), u"[$IniDefaultSection]"},
        WriteCase{"setting_alone", Set(u"k", u"v"), u"k=v"},
        WriteCase{"setting_with_everything", Set(u"k", u"a b", u"c", u"d"), u"# d\r\nk=\"a b\" # c"},
        WriteCase{"setting_comment_only", Set(u"k", u"v", u"c"), u"k=v # c"},
        WriteCase{"setting_pre_comment_only", Set(u"k", u"v", std::nullopt, u"d"), u"# d\r\nk=v"},
        WriteCase{"empty_value", Set(u"k", u""), u"k="},
        WriteCase{"comment_character_quoted", Set(u"k", u"a;b"), u"k=\"a;b\""},
        WriteCase{"braced_not_quoted", Set(u"k", u"{a b;c}"), u"k={a b;c}"},
        WriteCase{"name_never_quoted", Set(u" a b ", u"v"), u" a b =v"},
        WriteCase{"empty_comment", Set(u"k", u"v", u""), u"k=v # "},
        WriteCase{"comment_first_line_only_crlf", Set(u"k", u"v", u"a\r\nb"), u"k=v # a"},
        WriteCase{"comment_first_line_only_cr", Set(u"k", u"v", u"a\rb"), u"k=v # a"},
        WriteCase{"comment_first_line_only_lf", Set(u"k", u"v", u"a\nb"), u"k=v # a"},
        WriteCase{"comment_starting_with_break", Set(u"k", u"v", u"\nb"), u"k=v # "},
        WriteCase{"empty_pre_comment", Set(u"k", u"v", std::nullopt, u""), u"# \r\nk=v"},
        WriteCase{"pre_comment_crlf", Set(u"k", u"v", std::nullopt, u"a\r\nb"), u"# a\r\n# b\r\nk=v"},
        WriteCase{"pre_comment_lf", Set(u"k", u"v", std::nullopt, u"a\nb"), u"# a\r\n# b\r\nk=v"},
        WriteCase{"pre_comment_lone_cr_stays", Set(u"k", u"v", std::nullopt, u"a\rb"), u"# a\rb\r\nk=v"},
        WriteCase{"pre_comment_ending_with_break", Set(u"k", u"v", std::nullopt, u"a\r\n"), u"# a\r\n# \r\nk=v"},
        WriteCase{"pre_comment_only_breaks", Set(u"k", u"v", std::nullopt, u"\n\r\n"), u"# \r\n# \r\n# \r\nk=v"},
        WriteCase{"pre_comment_cr_before_crlf", Set(u"k", u"v", std::nullopt, u"a\r\r\nb"), u"# a\r\r\n# b\r\nk=v"},
        // The flags.
        WriteCase{"spaces_around_equals", Set(u"k", u"v"), u"k = v", {.spaces = true}},
        WriteCase{"raw_values", Set(u"k", u"a b;c"), u"k=a b;c", {.rawValues = true}},
        WriteCase{"skip_inline_comments", Set(u"k", u"a;b", u"c", u"d"), u"# d\r\nk=a;b", {.skipInline = true}},
        WriteCase{"skip_inline_still_quotes_blank", Set(u"k", u"a b", u"c"), u"k=\"a b\"", {.skipInline = true}},
        WriteCase{"skip_inline_section", Sec(u"s", u"c", u"d"), u"# d\r\n[s]", {.skipInline = true}},
        WriteCase{"skip_pre_comments", Set(u"k", u"v", u"c", u"d"), u"k=v # c", {.skipPre = true}},
        WriteCase{"skip_both", Sec(u"s", u"c", u"d"), u"[s]", {.skipInline = true, .skipPre = true}},
        WriteCase{"output_comment_character",
                  Set(u"k", u"v", u"c", u"a\nb"),
                  u"; a\r\n; b\r\nk=v ; c",
                  {.outputCommentChar = u';'}}),
    [](const auto& test) { return std::string(test.param.name); });

// The parts that ToString() puts together, called one by one. The expression has no comments in
// it, and the formatted pre-comment ends without a line break, so the break before the element's
// own line has to be added when they are joined.
TEST(TextFormWrites, FormattingOperationsAlone) {
  Setting setting(u"k", u"v");
  setting.SetComment(u"c\r\nd");
  setting.SetPreComment(u"p\nq");
  EXPECT_EQ(setting.GetStringExpression(), u"k=v");
  EXPECT_EQ(setting.GetFormattedComment(), u"# c");
  EXPECT_EQ(setting.GetFormattedPreComment(), u"# p\r\n# q");
  EXPECT_EQ(Section(u"s").GetStringExpression(), u"[s]");
}

// One object gives two texts: spacing and quoting are decided at the time of the call and not when
// the value is stored.
TEST(TextFormWrites, FlagsAreReadAtEachCall) {
  TestSupport::LibrarySettingsGuard guard;
  Setting setting(u"k", u"a b");
  setting.SetComment(u"c");
  EXPECT_EQ(setting.ToString(), u"k=\"a b\" # c");
  Configuration::SpacesAroundEquals() = true;
  Configuration::WriteRawValues() = true;
  EXPECT_EQ(setting.ToString(), u"k = a b # c");
}

// ---- Written, then read back --------------------------------------------------

struct RoundTripCase {
  const char* name;
  // Order matters, since a setting belongs to the section written before it.
  std::vector<Elem> elements;
  // The dump of the configuration read back, or "error: " and the message.
  std::string readBack;
  Flags flags = {};
};

class TextFormReadsBack : public testing::TestWithParam<RoundTripCase> {};

TEST_P(TextFormReadsBack, AsTheReaderSeesIt) {
  TestSupport::LibrarySettingsGuard guard;
  Apply(GetParam().flags);
  std::u16string text;
  for (const Elem& e : GetParam().elements) {
    if (!text.empty()) text += u"\r\n";
    text += e.Make()->ToString();
  }
  SCOPED_TRACE("written: " + Visible(text));
  std::string got;
  try {
    got = Dump(Configuration::LoadFromString(text));
  } catch (const ParserException& e) {
    got = std::string("error: ") + e.what();
  }
  EXPECT_EQ(got, GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextFormReadsBack,
    testing::Values(
        // What comes back as it was.
        RoundTripCase{"plain_elements",
                      {Sec(u"s", u"c", u"p1\r\np2"), Set(u"k", u"a b", u"c", u"d"), Set(u"n", u"x#y"), Set(u"e", u""),
                       Set(u"arr", u"{1,2,3}"), Sec(u"t"), Set(u"q", u"{\"a;b\"}", u"z")},
                      DEFAULT_HEAD "[s] #{c} ^{p1\\r\\np2}\nk={a b} #{c} ^{d}\nn={x#y}\ne={}\narr={{1,2,3}}\n"
                                   "[t]\nq={{\"a;b\"}} #{z}\n"},
        RoundTripCase{"empty_comment_and_pre_comment",
                      {Sec(u"s", u"", u""), Set(u"k", u"v", u"", u"")},
                      DEFAULT_HEAD "[s] #{} ^{}\nk={v} #{} ^{}\n"},
        RoundTripCase{
            "blank_at_ends_kept_by_quote_marks", {Sec(u"s"), Set(u"k", u" v \t")}, DEFAULT_HEAD "[s]\nk={ v \t}\n"},
        RoundTripCase{
            "spaces_around_equals", {Sec(u"s"), Set(u"k", u"v")}, DEFAULT_HEAD "[s]\nk={v}\n", {.spaces = true}},
        RoundTripCase{"skip_inline_comment_characters_stay_in_value",
                      {Sec(u"s", u"c"), Set(u"k", u"a;b", u"c")},
                      DEFAULT_HEAD "[s]\nk={a;b}\n",
                      {.skipInline = true}},
        RoundTripCase{"skip_pre_comments",
                      {Sec(u"s", u"c", u"p"), Set(u"k", u"v", std::nullopt, u"p")},
                      DEFAULT_HEAD "[s] #{c}\nk={v}\n",
                      {.skipPre = true}},
        // Comments come back trimmed, first line only, with CR LF inside.
        RoundTripCase{
            "comment_first_line_trimmed", {Sec(u"s"), Set(u"k", u"v", u" a \r\nb")}, DEFAULT_HEAD "[s]\nk={v} #{a}\n"},
        RoundTripCase{"pre_comment_lines_trimmed_and_crlf",
                      {Sec(u"s"), Set(u"k", u"v", std::nullopt, u" a \nb\t")},
                      DEFAULT_HEAD "[s]\nk={v} ^{a\\r\\nb}\n"},
        RoundTripCase{"pre_comment_lone_cr_splits_line",
                      {Sec(u"s"), Set(u"k", u"v", std::nullopt, u"a\r; b")},
                      DEFAULT_HEAD "[s]\nk={v} ^{a\\r\\nb}\n"},
        RoundTripCase{"pre_comment_lone_cr_then_text",
                      {Sec(u"s"), Set(u"k", u"v", std::nullopt, u"a\rb")},
                      "error: Line 3: setting assignment expected."},
        RoundTripCase{"value_with_line_break", {Sec(u"s"), Set(u"k", u"x\r\ny=z")}, DEFAULT_HEAD "[s]\nk={x}\ny={z}\n"},
        // Setting names.
        RoundTripCase{"name_with_equals_sign", {Sec(u"s"), Set(u"a=b", u"v")}, DEFAULT_HEAD "[s]\na={b=v}\n"},
        RoundTripCase{"name_starting_with_quote_mark", {Sec(u"s"), Set(u"\"a\"b", u"v")}, DEFAULT_HEAD "[s]\na={v}\n"},
        RoundTripCase{"name_with_unclosed_quote_mark",
                      {Sec(u"s"), Set(u"\"ab", u"v")},
                      "error: Line 2: closing quote mark expected."},
        RoundTripCase{
            "name_starting_with_bracket", {Sec(u"s"), Set(u"[x]", u"v")}, "error: Line 2: unexpected token '=v'"},
        RoundTripCase{"name_starting_with_comment_character",
                      {Sec(u"s"), Set(u"#k", u"v"), Set(u"n", u"1")},
                      DEFAULT_HEAD "[s]\nn={1} ^{k=v}\n"},
        RoundTripCase{"name_with_comment_character",
                      {Sec(u"s"), Set(u"k;x", u"v")},
                      "error: Line 2: setting assignment expected."},
        RoundTripCase{"name_with_equals_before_comment_character",
                      {Sec(u"s"), Set(u"a=b;c", u"v")},
                      DEFAULT_HEAD "[s]\na={b} #{c=v}\n"},
        RoundTripCase{"name_white_space_lost", {Sec(u"s"), Set(u" k\t", u"v")}, DEFAULT_HEAD "[s]\nk={v}\n"},
        // Section names.
        RoundTripCase{"section_name_with_comment_character", {Sec(u"a;b")}, "error: Line 1: closing bracket missing."},
        RoundTripCase{
            "section_name_with_bracket_then_comment_character", {Sec(u"a]b;c")}, "error: Line 1: unexpected token 'b'"},
        RoundTripCase{"section_name_shortened", {Sec(u"a];c")}, DEFAULT_HEAD "[a] #{c]}\n"},
        RoundTripCase{"section_name_white_space_lost", {Sec(u" s ")}, DEFAULT_HEAD "[s]\n"},
        RoundTripCase{"default_section_written_and_read",
                      {Sec(u"$IniDefaultSection"), Set(u"k", u"v")},
                      DEFAULT_HEAD DEFAULT_HEAD "k={v}\n"},
        // Stored texts.
        RoundTripCase{"quote_mark_at_end_lost", {Sec(u"s"), SetChar(u"k", u'"')}, DEFAULT_HEAD "[s]\nk={}\n"},
        RoundTripCase{"white_space_without_blank_lost", {Sec(u"s"), Set(u"k", u"x\t")}, DEFAULT_HEAD "[s]\nk={x}\n"},
        RoundTripCase{"braced_comment_character_starts_comment",
                      {Sec(u"s"), Set(u"k", u"{a;b}")},
                      DEFAULT_HEAD "[s]\nk={{a} #{b}}\n"},
        RoundTripCase{"written_comment_between_quote_marks",
                      {Sec(u"s"), Set(u"k", u"a\"b", u"c\"d")},
                      DEFAULT_HEAD "[s]\nk={a\"b # c\"d}\n"},
        RoundTripCase{"backslash_cancels_written_comment",
                      {Sec(u"s"), Set(u"k", u"x\\;y", u"c")},
                      DEFAULT_HEAD "[s]\nk={x\\;y\" # c}\n"},
        RoundTripCase{"section_comment_between_quote_marks_lost", {Sec(u"a\"b", u"c\"d")}, DEFAULT_HEAD "[a\"b]\n"},
        RoundTripCase{
            "section_comment_with_bracket_changes_name", {Sec(u"a\"b", u"c\"]")}, DEFAULT_HEAD "[a\"b] # c\"]\n"},
        RoundTripCase{
            "raw_value_blanks_lost", {Sec(u"s"), Set(u"k", u" v ")}, DEFAULT_HEAD "[s]\nk={v}\n", {.rawValues = true}},
        RoundTripCase{"raw_value_comment_character_starts_comment",
                      {Sec(u"s"), Set(u"k", u"a;b")},
                      DEFAULT_HEAD "[s]\nk={a} #{b}\n",
                      {.rawValues = true}},
        RoundTripCase{"output_comment_character_not_a_comment_character",
                      {Sec(u"s"), Set(u"k", u"v", u"c")},
                      DEFAULT_HEAD "[s]\nk={v ! c}\n",
                      {.outputCommentChar = u'!'}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace Ini
