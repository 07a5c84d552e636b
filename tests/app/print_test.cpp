#include "app/helper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>

#include "support/scoped_env.h"

namespace {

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
  const std::regex pattern("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
  ASSERT_TRUE(std::regex_search(out, pattern)) << out;
  EXPECT_EQ(out.substr(8), GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLine,
    testing::Values(PrintCase{"plain", u"Gameplay history loaded.", " | Gameplay history loaded.\r\n"},
                    PrintCase{"empty", u"", " | \r\n"},
                    PrintCase{"two_lines", u"one\r\ntwo", " | one\r\ntwo\r\n"},
                    PrintCase{"non_ascii", u"\u00E9", " | \xC3\xA9\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintLocalized, UsesTheCulturesTimeSeparator) {
  // fi_FI writes times as 21.05.03.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "fi_FI.UTF-8") == nullptr) GTEST_SKIP() << "fi_FI.UTF-8 not installed";
  testing::internal::CaptureStdout();
  Quorvik::Helper::Print(u"x");
  const std::string out = testing::internal::GetCapturedStdout();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(std::regex_match(out, std::regex("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{2} \\| x\r\n$"))) << out;
}

}  // namespace
