// The parts of the machine identity that need no game folder: hashing, hex
// text, and the command runner's failure path. The identity from a game
// folder and the stand-in commands is tested end to end in tests/e2e.

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/helper.h"
#include "platform/command.h"
#include "platform/utf.h"

namespace {

using Quorvik::Helper;

class ScopedInterpreter {
 public:
  explicit ScopedInterpreter(const char* path) { Platform::SetCommandInterpreterForTesting(Platform::U16(path)); }
  ~ScopedInterpreter() { Platform::SetCommandInterpreterForTesting(u""); }
};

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

TEST(CmdProxy, ReturnsTheCommandsOutput) {
  EXPECT_EQ(Helper::CmdProxy(u"printf 'a\\r\\nb'"), u"a\r\nb");
}

TEST(CmdProxy, AnInterpreterThatCannotBeStartedPrintsItsReasonAndYieldsNothing) {
  ScopedInterpreter missing("/nonexistent/quorvik/sh");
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
        ScopedInterpreter missing("/nonexistent/quorvik/sh");
        Helper::GetOnlineId();
      },
      testing::ExitedWithCode(0),
      "^Cannot start the command interpreter /nonexistent/quorvik/sh: No such file or directory\r\n"
      "[0-9][0-9][^0-9][0-9][0-9][^0-9][0-9][0-9] \\| Can't Read ZuZED!\r\n"
      "Press Any Key Exit\\.\r\n$");
}

}  // namespace
