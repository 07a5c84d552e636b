#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "platform/utf.h"

namespace {

using Quorvik::OptionalText;
using Quorvik::Program;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The texts are optional so that an absent name can be told from
// an empty one.
struct GameModeCase {
  const char* name;
  OptionalText in;
  OptionalText out;
};

class ProcessGameMode : public testing::TestWithParam<GameModeCase> {};

TEST_P(ProcessGameMode, TranslatesExactEnglishNamesOnly) {
  const auto& c = GetParam();
  const OptionalText& once = Program::ProcessGameMode(c.in);
  EXPECT_EQ(once, c.out);
  // An unknown name comes back as the very object passed in: nothing copied.
  if (c.in == c.out) {
    // Two absent texts compare equal as well, so the "absent" row also demands its own object
    // back.
    EXPECT_EQ(&once, &c.in);
  }
  // Translating twice changes nothing more.
  EXPECT_EQ(Program::ProcessGameMode(once), once);
}

// Gives two present texts; the row without a text is therefore built as a GameModeCase directly.
GameModeCase Row(const char* name, const char16_t* in, const char16_t* out) {
  return {name, OptionalText(in), OptionalText(out)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessGameMode,
    testing::Values(
        Row("Assault", u"Assault", u"摧毁军旗"), Row("BountyHunt", u"Bounty Hunt", u"赏金猎人"),
        Row("Capture", u"Capture", u"占领军旗"), Row("ChallengeEasy", u"Challenge Easy", u"挑战-休闲"),
        Row("ChallengeHard", u"Challenge Hard", u"挑战-终结"),
        Row("ChallengeMedium", u"Challenge Medium", u"挑战-普通"), Row("CoOpCasual", u"Co-Op Casual", u"合作任务-休闲"),
        Row("CoOpMental", u"Co-Op Mental", u"合作任务-终结"), Row("CoOpNormal", u"Co-Op Normal", u"合作任务-普通"),
        Row("Fortress", u"Fortress", u"要塞"), Row("FreeForAll", u"Free for All", u"自由交战"),
        Row("InfantryOnly", u"Infantry Only", u"血肉长城"), Row("Islands", u"Islands", u"岛屿战争"),
        Row("KingOfTheHill", u"King of the Hill", u"山丘之王"), Row("LandGrab", u"Land Grab", u"寸土必争"),
        Row("NoBases", u"No Bases", u"无基地生存"), Row("NoDefenses", u"No Defenses", u"无险可守"),
        Row("NoRush", u"No Rush", u"速攻管制"), Row("OilControl", u"Oil Control", u"石油争霸"),
        Row("Standard", u"Standard", u"常规作战"), Row("TechShare", u"Tech Share", u"科技共享"),
        Row("Tournament1v1", u"Tournament 1v1", u"锦标赛1v1"), Row("Tournament2v2", u"Tournament 2v2", u"锦标赛2v2"),
        Row("UltimateAlliance", u"Ultimate Alliance", u"终极联盟"),
        Row("UnholyAlliance", u"Unholy Alliance", u"邪恶联盟"),
        // Near misses stay as they are.
        Row("lower_case", u"standard", u"standard"), Row("upper_case", u"STANDARD", u"STANDARD"),
        Row("blank_before", u" Standard", u" Standard"), Row("blank_after", u"Standard ", u"Standard "),
        Row("second_word_capital", u"Free For All", u"Free For All"),
        Row("lower_case_p", u"Co-op Normal", u"Co-op Normal"), Row("two_blanks", u"Co-Op  Normal", u"Co-Op  Normal"),
        Row("other_tournament", u"Tournament 3v3", u"Tournament 3v3"),
        Row("prefix_of_a_name", u"Challenge", u"Challenge"), Row("past_the_last", u"Zzz", u"Zzz"),
        Row("before_the_first", u"A", u"A"), Row("empty", u"", u""),
        Row("already_translated", u"常规作战", u"常规作战"), GameModeCase{"absent", std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProcessGameModeNames, DashesAreHyphenMinusAndDigitsAscii) {
  const OptionalText& medium = Program::ProcessGameMode(OptionalText(u"Challenge Medium"));
  ASSERT_TRUE(medium);
  // Two characters, the dash and two more make five UTF-16 code units, which puts the dash at
  // index 2.
  ASSERT_EQ(medium->size(), 5u);
  EXPECT_EQ((*medium)[2], u'\u002D');
  EXPECT_EQ(Platform::Utf16ToUtf8(*Program::ProcessGameMode(OptionalText(u"Tournament 2v2"))), "锦标赛2v2");
}

}  // namespace
