/*
 * Checks the console status line: a time stamp of eight characters, a bar, the message, then CR
 * LF. Each test captures standard output around one Print call, passes the start to IsTimeStamp
 * and compares the text from position 8 on, so the clock's value never matters. The locale tests
 * change the process-wide locale for the call and put it back.
 */
#include "app/helper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cctype>
#include <ostream>
#include <string>

#include "support/captured_output.h"
#include "support/scoped_env.h"

namespace {

// HH<sep>mm<sep>ss at the start of the text, on the 24-hour clock.
bool IsTimeStamp(const std::string& s, char sep) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (s.size() < 8 || s[2] != sep || s[5] != sep) return false;
  // std::isdigit is undefined for negative values, which a plain char above 0x7F may have, hence
  // the cast.
  for (unsigned i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  const int h = (s[0] - '0') * 10 + (s[1] - '0');
  // Hours need the full number, since 29 has a valid first digit. For minutes and seconds a first
  // digit below 6 is enough: 59 passes, 60 does not.
  return h < 24 && s[3] < '6' && s[6] < '6';
}

struct PrintCase {
  const char* name;
  std::u16string message;
  std::string tail;  // what follows the time stamp
};

class PrintLine : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintLine, WritesTimeBarAndMessageThenCrLf) {
  testing::internal::CaptureStdout();
  Quorvik::Helper::Print(GetParam().message);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(IsTimeStamp(out, ':')) << out;
  EXPECT_EQ(out.substr(8), TestSupport::AsCaptured(GetParam().tail));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLine,
    testing::Values(PrintCase{"plain", u"Gameplay history loaded.", " | Gameplay history loaded.\r\n"},
                    PrintCase{"empty", u"", " | \r\n"}, PrintCase{"two_lines", u"one\r\ntwo", " | one\r\ntwo\r\n"},
                    PrintCase{"non_ascii", u"\u00E9", " | \xC3\xA9\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct LocaleCase {
  const char* name;
  const char* locale;
  char separator;
};

// gtest finds this overload by argument-dependent lookup and prints the locale's name for a failed
// case instead of the struct's raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class PrintLocalized : public testing::TestWithParam<LocaleCase> {};

TEST_P(PrintLocalized, UsesTheCulturesTimeSeparator) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the string that the pointer refers to, so the name is
  // copied first.
  const std::string saved = previous ? previous : "C";
  // The skip comes before the capture starts, so no capture is left open. A failed setlocale
  // leaves the locale as it was.
  if (std::setlocale(LC_ALL, GetParam().locale) == nullptr) GTEST_SKIP() << GetParam().locale << " not installed";
  testing::internal::CaptureStdout();
  Quorvik::Helper::Print(u"x");
  const std::string out = testing::internal::GetCapturedStdout();
  // Restored before the checks, so a failing one cannot leave later tests in this locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(IsTimeStamp(out, GetParam().separator)) << out;
  EXPECT_EQ(out.substr(8), TestSupport::AsCaptured(" | x\r\n"));
}

// fi_FI writes times as 21.05.03; zh_CN as 21时05分03秒, with units after
// the numbers and no separator at all, so the stamp keeps ":".
INSTANTIATE_TEST_SUITE_P(Locales, PrintLocalized,
                         testing::Values(LocaleCase{"fi_FI", "fi_FI.UTF-8", '.'},
                                         LocaleCase{"de_DE", "de_DE.UTF-8", ':'},
                                         LocaleCase{"zh_CN", "zh_CN.UTF-8", ':'}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
