#include "app/optional_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/statistics.h"

namespace {

using Quorvik::OptionalText;

// Texts on both sides of the inline room, and the empty text.
std::u16string TextOf(size_t units) {
  std::u16string t;
  for (size_t i = 0; i < units; ++i) t.push_back(static_cast<char16_t>(u'a' + i % 26));
  return t;
}

class OptionalTextSizes : public testing::TestWithParam<size_t> {};

TEST_P(OptionalTextSizes, HoldsCopiesMovesAndComparesItsText) {
  const std::u16string text = TextOf(GetParam());
  OptionalText t(text);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, text);
  EXPECT_EQ(t->size(), text.size());

  OptionalText copy(t);
  EXPECT_EQ(copy, t);
  OptionalText moved(std::move(copy));
  EXPECT_EQ(moved, text);
  EXPECT_FALSE(copy.has_value());  // NOLINT(bugprone-use-after-move): a moved-from text is absent

  OptionalText assigned;
  assigned = t;
  EXPECT_EQ(assigned, text);
  assigned = std::move(moved);
  EXPECT_EQ(assigned, text);

  // A different text of the same size, and one unit longer, compare unequal.
  std::u16string other = text + u"x";
  EXPECT_NE(t, other);
  EXPECT_NE(t, OptionalText(other));
  EXPECT_NE(t, std::nullopt);
}

TEST_P(OptionalTextSizes, TakesViewsOfItsOwnText) {
  const std::u16string text = TextOf(GetParam());
  OptionalText t(text);
  t = *t;
  EXPECT_EQ(t, text);
  if (!text.empty()) {
    t = t->substr(1);
    EXPECT_EQ(t, text.substr(1));
  }
}

TEST_P(OptionalTextSizes, ChangesInPlace) {
  const std::u16string text = TextOf(GetParam());
  OptionalText t(text);
  for (char16_t& c : t.Units()) c = u'Z';
  EXPECT_EQ(t, std::u16string(text.size(), u'Z'));
  t.Truncate(text.size() / 2);
  EXPECT_EQ(t, std::u16string(text.size() / 2, u'Z'));
  const auto room = t.Overwrite(GetParam() + 3);
  ASSERT_EQ(room.size(), GetParam() + 3);
  for (char16_t& c : room) c = u'q';
  EXPECT_EQ(t, std::u16string(GetParam() + 3, u'q'));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OptionalTextSizes,
                         testing::Values(0, 1, 8, 16, OptionalText::InlineUnits, OptionalText::InlineUnits + 1, 64,
                                         300),
                         [](const testing::TestParamInfo<size_t>& test) {
                           return "Units" + std::to_string(test.param);
                         });

TEST(OptionalText, AbsentIsNeitherEmptyNorAnyText) {
  const OptionalText absent;
  const OptionalText empty(u"");
  EXPECT_FALSE(absent.has_value());
  EXPECT_FALSE(absent);
  EXPECT_TRUE(empty.has_value());
  EXPECT_NE(absent, empty);
  EXPECT_NE(absent, u"");
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_EQ(absent, OptionalText(std::nullopt));
  OptionalText t(u"text");
  t = std::nullopt;
  EXPECT_EQ(t, absent);
  OptionalText longText(TextOf(40));
  longText.reset();
  EXPECT_FALSE(longText.has_value());
  longText = u"again";
  EXPECT_EQ(longText, u"again");
}

TEST(OptionalText, KeepsNulCharacters) {
  const std::u16string version(u"1.0\0\0\0\0\0", 8);
  const OptionalText t(version);
  EXPECT_EQ(t->size(), 8u);
  EXPECT_EQ(t, version);
  EXPECT_NE(t, u"1.0");
}

TEST(OptionalText, LongTextShrunkAndGrownAgain) {
  OptionalText t(TextOf(100));
  t = u"short";
  EXPECT_EQ(t, u"short");
  t = TextOf(100);
  EXPECT_EQ(t, TextOf(100));
  t = TextOf(200);
  EXPECT_EQ(t, TextOf(200));
}

// The players' lists: carved from blocks while a scope is open, from the heap
// otherwise; every list outlives the scope and mixes freely with the others.
TEST(RecordAllocator, ListsFromBlocksOutliveTheScopeAndMixWithHeapLists) {
  using Quorvik::MatchStatistics;
  using Quorvik::PlayerStatistics;
  std::vector<MatchStatistics> matches(300);
  {
    // A small estimate, so that the lists take several blocks.
    const Quorvik::RecordBlockScope scope(1000);
    for (size_t i = 0; i < matches.size(); ++i) {
      matches[i].Players.resize(1 + i % 9);
      for (PlayerStatistics& p : matches[i].Players) p.Name = TextOf(i % 30);
    }
  }
  MatchStatistics heapMatch;
  heapMatch.Players.resize(3);
  for (size_t i = 100; i + 2 < matches.size(); i += 3) {
    // Growing past what was carved, copying, moving and swapping between
    // carved and heap lists.
    matches[i].Players.resize(matches[i].Players.size() + 40);
    MatchStatistics copy = matches[i + 1];
    EXPECT_EQ(copy.Players.size(), matches[i + 1].Players.size());
    std::swap(copy.Players, heapMatch.Players);
    matches[i + 2].Players = std::move(copy.Players);
  }
  EXPECT_EQ(matches[100].Players.size(), 1u + 100 % 9 + 40);
  EXPECT_EQ(matches[100].Players[0].Name, TextOf(100 % 30));
  // Some survive the vector that held them all.
  std::vector<MatchStatistics> kept(matches.begin(), matches.begin() + 10);
  std::vector<MatchStatistics> movedOut;
  for (size_t i = 10; i < 20; ++i) movedOut.push_back(std::move(matches[i]));
  matches.clear();
  matches.shrink_to_fit();
  EXPECT_EQ(kept[4].Players.size(), 5u);
  EXPECT_EQ(kept[4].Players[0].Name, TextOf(4));
  EXPECT_EQ(movedOut[1].Players[0].Name, TextOf(11));
}

}  // namespace
