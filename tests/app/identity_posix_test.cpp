// The parts of the machine identity that need no game folder: hashing, hex
// text, the cutting of the three commands' outputs over a faked command
// runner, and the command runner's failure path. The identity from a game
// folder with the real interpreter and the stand-in commands is tested end
// to end in tests/e2e.

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/helper.h"
#include "app/identity_text.h"
#include "platform/command.h"
#include "platform/utf.h"
#include "support/fake_commands.h"

namespace {

using Quorvik::Helper;
using TestSupport::FakeCommandRunner;
using TestSupport::ScopedRunSettings;

// The system's interpreter replaced by a program that does not exist.
ScopedRunSettings MissingInterpreter() {
  return ScopedRunSettings(std::make_shared<Platform::SystemCommandRunner>(u"/nonexistent/quorvik/sh"));
}

struct HashCase {
  const char* name;
  std::u16string text;
  std::u16string sha1;
  friend std::ostream& operator<<(std::ostream& os, const HashCase& c) { return os << c.name; }
};

class Sha1ForString : public testing::TestWithParam<HashCase> {};

TEST_P(Sha1ForString, IsFortyLowerCaseDigitsOfTheBytes) {
  EXPECT_EQ(Helper::CalculateSHA1ForString(GetParam().text), GetParam().sha1);
}

// Every non-ASCII character counts as one '?', so each of these hashes as
// the ASCII text written beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sha1ForString,
    testing::Values(
        HashCase{"abc", u"abc", u"a9993e364706816aba3e25717850c26c9cd0d89d"},
        HashCase{"empty", u"", u"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        HashCase{"latin1_is_question_mark", u"a\u00E9c", Helper::CalculateSHA1ForString(u"a?c")},
        HashCase{"bmp_is_question_mark", u"\u20AC\uFFFF", Helper::CalculateSHA1ForString(u"??")},
        HashCase{"surrogate_pair_is_one", u"a\U0001F600b", Helper::CalculateSHA1ForString(u"a?b")},
        HashCase{"lone_surrogates_are_one_each", u"\xDC00\xD800x\xD800", Helper::CalculateSHA1ForString(u"??x?")},
        HashCase{"nul_and_del_are_ascii", std::u16string(u"\0\x7F", 2), u"1d2725b53e3f3dff1b38a0a5e7710244ff8cc5fa"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Sha1ForString, TextsDifferingOnlyInWhichNonAsciiCharactersStandThereHashAlike) {
  EXPECT_EQ(Helper::CalculateSHA1ForString(u"CPU\u00E9-\u4E2D"), Helper::CalculateSHA1ForString(u"CPU\u00FC-\u00A0"));
  EXPECT_NE(Helper::CalculateSHA1ForString(u"CPU\u00E9"), Helper::CalculateSHA1ForString(u"CPU"));
}

TEST(BytesToString, WritesTwoLowerCaseDigitsPerByteHighHalfFirst) {
  const std::array<std::uint8_t, 3> bytes{0x00, 0x0F, 0xFF};
  EXPECT_EQ(Helper::BytesToString(bytes), u"000fff");
  const std::array<std::uint8_t, 2> mixed{0xA5, 0x10};
  EXPECT_EQ(Helper::BytesToString(mixed), u"a510");
  EXPECT_EQ(Helper::BytesToString({}), u"");
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
  const std::u16string text = Helper::BytesToString(all);
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(text.substr(0, 6), u"000102");
  EXPECT_EQ(text.substr(506), u"fdfeff");
}

TEST(CmdProxy, ReturnsTheCommandsOutput) { EXPECT_EQ(Helper::CmdProxy(u"printf 'a\\r\\nb'"), u"a\r\nb"); }

TEST(CmdProxy, AnInterpreterThatCannotBeStartedPrintsItsReasonAndYieldsNothing) {
  const ScopedRunSettings missing = MissingInterpreter();
  testing::internal::CaptureStdout();
  const std::u16string out = Helper::CmdProxy(u"echo x");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, u"");
  // One plain line, no time stamp.
  EXPECT_EQ(console, "Cannot start the command interpreter /nonexistent/quorvik/sh: No such file or directory\r\n");
}

TEST(OnlineIdDeathTest, AnInterpreterThatCannotBeStartedEndsTheRunAfterTheFirstCommand) {
  // The console lines go to the error stream, where the death test sees them.
  // The runner's message comes once: the later commands are not tried.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const ScopedRunSettings missing = MissingInterpreter();
        Helper::GetOnlineId();
      },
      testing::ExitedWithCode(0),
      "^Cannot start the command interpreter /nonexistent/quorvik/sh: No such file or directory\r\n"
      "[0-9][0-9][^0-9][0-9][0-9][^0-9][0-9][0-9] \\| Can't Read ZuZED!\r\n"
      "Press Any Key Exit\\.\r\n$");
}

// What the interpreter and the commands print together on Windows, as the
// stand-ins in tools/standin print it: the line the cleared screen leaves,
// then wmic's column head and value padded to 17 and ended by CR CR LF and
// an empty line; or whoami's heading, column heads and rules, and the user
// line (the eighth piece).
std::u16string Padded(std::u16string text) {
  if (text.size() < 17) text.append(17 - text.size(), u' ');
  return text;
}

std::u16string WmicOutput(const std::u16string& head, const std::u16string& value) {
  return u"\r\n" + Padded(head) + u"\r\r\n" + Padded(value) + u"\r\r\n\r\r\n";
}

std::u16string WhoamiOutput(const std::u16string& userLine) {
  return u"\r\n\r\nUSER INFORMATION\r\n----------------\r\n\r\n"
         u"User Name              SID\r\n"
         u"====================== =============================================\r\n" +
         userLine + u"\r\n\r\n";
}

const std::u16string kDefaultProcessor = u"BFEBFBFF000906EA";
const std::u16string kDefaultBaseboard = u"QV7H2K9L3M";
const std::u16string kDefaultUserLine = u"desktop-qv7h2k\\player S-1-5-21-3623811015-3361044348-30300820-1013";
const std::u16string kDefaultUser = u" S-1-5-21-3623811015-3361044348-30300820";
const std::u16string kDefaultText = kDefaultProcessor + kDefaultBaseboard + kDefaultUser;

const std::u16string kProcessorCommand(Quorvik::IdentityText::kProcessorCommand);
const std::u16string kBaseboardCommand(Quorvik::IdentityText::kBaseboardCommand);
const std::u16string kUserCommand(Quorvik::IdentityText::kUserCommand);
const std::vector<std::u16string> kAllCalls = {kProcessorCommand, kBaseboardCommand, kUserCommand};
const std::vector<std::u16string> kProcessorOnly = {kProcessorCommand};

// The three outputs; each row changes what it needs.
struct Outputs {
  std::u16string Processor = WmicOutput(u"ProcessorId", kDefaultProcessor);
  std::u16string Baseboard = WmicOutput(u"SerialNumber", kDefaultBaseboard);
  std::u16string User = WhoamiOutput(kDefaultUserLine);

  Outputs& BothWmic(const std::u16string& exact) {
    Processor = Baseboard = exact;
    return *this;
  }
  std::map<std::u16string, std::u16string> Table() const {
    return {{kProcessorCommand, Processor}, {kBaseboardCommand, Baseboard}, {kUserCommand, User}};
  }
};

Outputs WithProcessor(const std::u16string& value) {
  Outputs o;
  o.Processor = WmicOutput(u"ProcessorId", value);
  return o;
}

Outputs WithBaseboard(const std::u16string& value) {
  Outputs o;
  o.Baseboard = WmicOutput(u"SerialNumber", value);
  return o;
}

Outputs WithUserLine(const std::u16string& line) {
  Outputs o;
  o.User = WhoamiOutput(line);
  return o;
}

Outputs WithUserOutput(const std::u16string& exact) {
  Outputs o;
  o.User = exact;
  return o;
}

struct CutCase {
  const char* name;
  Outputs outputs;
  std::optional<std::u16string> identityText;  // none: the identity fails
  std::vector<std::u16string> calls = kAllCalls;
  friend std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }
};

class IdentityCut : public testing::TestWithParam<CutCase> {};

// Through the real command proxy, with the runner of the run settings
// answering from the table.
TEST_P(IdentityCut, TakesThePiecesAndCutsOfTheCommandsOutputs) {
  const CutCase& c = GetParam();
  const auto runner = std::make_shared<FakeCommandRunner>(c.outputs.Table());
  const ScopedRunSettings settings(runner);
  std::optional<std::u16string> text;
  try {
    text = Quorvik::IdentityText::Join(&Helper::CmdProxy);
  } catch (const Quorvik::IdentityText::IdentityError&) {
  }
  if (c.identityText) {
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Platform::Utf16ToUtf8(*text), Platform::Utf16ToUtf8(*c.identityText));
  } else {
    EXPECT_FALSE(text.has_value()) << Platform::Utf16ToUtf8(*text);
  }
  EXPECT_EQ(runner->Calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityCut,
    testing::Values(
        CutCase{"defaults", {}, kDefaultText},
        CutCase{"blanks_and_carriage_return_trimmed", Outputs().BothWmic(u"\r\nProcessorId\r\n  ABC  \r\r\n"),
                u"ABCABC" + kDefaultUser},
        CutCase{"carriage_returns_inside_removed", WithProcessor(u"A\rB\rC"),
                u"ABC" + kDefaultBaseboard + kDefaultUser},
        CutCase{"unicode_white_space_trimmed", WithBaseboard(u"\u00A0SN\u3000\t"),
                kDefaultProcessor + u"SN" + kDefaultUser},
        CutCase{"three_pieces_are_enough", Outputs().BothWmic(u"head\r\n\r\nVAL"), u"VALVAL" + kDefaultUser},
        CutCase{"empty_third_piece_is_an_empty_text", Outputs().BothWmic(u"head\r\nVAL\r\n"), kDefaultUser},
        CutCase{"two_pieces_fail", Outputs().BothWmic(u"head\r\nVAL"), std::nullopt, kProcessorOnly},
        CutCase{"lone_line_feeds_do_not_cut", Outputs().BothWmic(u"head\n\nVAL\n"), std::nullopt, kProcessorOnly},
        CutCase{"empty_output_fails", Outputs().BothWmic(u""), std::nullopt, kProcessorOnly},
        // Taken as they stand; the hash then sees each as '?'.
        CutCase{"non_ascii_kept_for_the_hash", WithProcessor(u"\u00FC1\u4E2D"),
                u"\u00FC1\u4E2D" + kDefaultBaseboard + kDefaultUser},
        CutCase{"user_from_first_blank_to_last_hyphen", WithUserLine(u"ab cd-ef-gh"),
                kDefaultProcessor + kDefaultBaseboard + u" cd-ef"},
        CutCase{"user_keeps_several_blanks", WithUserLine(u"ab   cd ef -gh"),
                kDefaultProcessor + kDefaultBaseboard + u"   cd ef "},
        CutCase{"user_keeps_carriage_returns", WithUserLine(u"ab c\rd-e"),
                kDefaultProcessor + kDefaultBaseboard + u" c\rd"},
        CutCase{"user_eight_pieces_are_enough", WithUserOutput(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nx y-z"),
                kDefaultProcessor + kDefaultBaseboard + u" y"},
        CutCase{"user_seven_pieces_fail", WithUserOutput(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nx y-z"), std::nullopt},
        CutCase{"user_without_blank_fails", WithUserLine(u"abcd-ef"), std::nullopt},
        CutCase{"user_without_hyphen_fails", WithUserLine(u"ab cdef"), std::nullopt},
        CutCase{"user_last_hyphen_before_first_blank_fails", WithUserLine(u"a-b cd"), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(IdentityText, NonAsciiCharactersOfTheOutputsHashAsQuestionMarks) {
  const std::u16string taken = u"\u00FC1\u4E2D" + kDefaultBaseboard + kDefaultUser;
  EXPECT_EQ(Helper::CalculateSHA1ForString(taken),
            Helper::CalculateSHA1ForString(u"?1?" + kDefaultBaseboard + kDefaultUser));
}

TEST(IdentityText, CutAtCrLfKeepsEmptyPiecesAndLoneBreaks) {
  using Quorvik::IdentityText::CutAtCrLf;
  EXPECT_EQ(CutAtCrLf(u""), std::vector<std::u16string_view>{u""});
  EXPECT_EQ(CutAtCrLf(u"\r\n"), (std::vector<std::u16string_view>{u"", u""}));
  EXPECT_EQ(CutAtCrLf(u"a\r\r\nb\nc\r"), (std::vector<std::u16string_view>{u"a\r", u"b\nc\r"}));
}

// The whole identity over faked outputs, in a child process since its
// failure ends the process. No spawn.ini stands beside the test executable,
// so even well-cut outputs end at the LocalGame setting, after all three
// commands; an output that cannot be cut ends it before the next command.
struct WholeCase {
  const char* name;
  Outputs outputs;
  const char* calls;  // the console lines of the commands run, as a pattern
  friend std::ostream& operator<<(std::ostream& os, const WholeCase& c) { return os << c.name; }
};

class OnlineIdDeathTest : public testing::TestWithParam<WholeCase> {};

TEST_P(OnlineIdDeathTest, EndsTheRunWithItsOwnLinesAfterTheCommandsItNeeded) {
  const WholeCase& c = GetParam();
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const auto runner = std::make_shared<FakeCommandRunner>(c.outputs.Table());
        runner->EchoCalls();
        const ScopedRunSettings settings(runner);
        Helper::GetOnlineId();
      },
      testing::ExitedWithCode(0),
      std::string("^") + c.calls +
          "[0-9][0-9][^0-9][0-9][0-9][^0-9][0-9][0-9] \\| Can't Read ZuZED!\r\n"
          "Press Any Key Exit\\.\r\n$");
}

#define RAN_ALL "ran: wmic cpu get processorid\r\nran: wmic baseboard get serialnumber\r\nran: whoami /user\r\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineIdDeathTest,
    testing::Values(WholeCase{"no_spawn_ini_after_all_commands", {}, RAN_ALL},
                    WholeCase{"uncut_processor_output_stops_at_once", Outputs().BothWmic(u"head\r\nVAL"),
                              "ran: wmic cpu get processorid\r\n"},
                    WholeCase{"uncut_user_output_after_all_commands", WithUserLine(u"ab cdef"), RAN_ALL}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OnlineIdDeathTest, AFailingRunnerPrintsItsReasonOnceAndEndsTheRun) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const ScopedRunSettings settings(
            std::make_shared<FakeCommandRunner>(std::map<std::u16string, std::u16string>{}));
        Helper::GetOnlineId();
      },
      testing::ExitedWithCode(0),
      "^no such command in the table\r\n"
      "[0-9][0-9][^0-9][0-9][0-9][^0-9][0-9][0-9] \\| Can't Read ZuZED!\r\n"
      "Press Any Key Exit\\.\r\n$");
}

}  // namespace
