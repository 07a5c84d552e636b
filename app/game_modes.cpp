// The game-mode names that the ranking server expects in place of the names
// the game client records.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/program.h"

namespace Quorvik {
namespace {

struct GameModeRow {
  std::u16string_view English;
  std::u16string_view Chinese;
};

// Sorted by the English name, code unit by code unit, for the binary search.
// clang-format off
constexpr std::array<GameModeRow, 25> kGameModes{{
    {u"Assault", u"摧毁军旗"},
    {u"Bounty Hunt", u"赏金猎人"},
    {u"Capture", u"占领军旗"},
    {u"Challenge Easy", u"挑战-休闲"},
    {u"Challenge Hard", u"挑战-终结"},
    {u"Challenge Medium", u"挑战-普通"},
    {u"Co-Op Casual", u"合作任务-休闲"},
    {u"Co-Op Mental", u"合作任务-终结"},
    {u"Co-Op Normal", u"合作任务-普通"},
    {u"Fortress", u"要塞"},
    {u"Free for All", u"自由交战"},
    {u"Infantry Only", u"血肉长城"},
    {u"Islands", u"岛屿战争"},
    {u"King of the Hill", u"山丘之王"},
    {u"Land Grab", u"寸土必争"},
    {u"No Bases", u"无基地生存"},
    {u"No Defenses", u"无险可守"},
    {u"No Rush", u"速攻管制"},
    {u"Oil Control", u"石油争霸"},
    {u"Standard", u"常规作战"},
    {u"Tech Share", u"科技共享"},
    {u"Tournament 1v1", u"锦标赛1v1"},
    {u"Tournament 2v2", u"锦标赛2v2"},
    {u"Ultimate Alliance", u"终极联盟"},
    {u"Unholy Alliance", u"邪恶联盟"},
}};
// clang-format on

constexpr bool EnglishBefore(const GameModeRow& a, const GameModeRow& b) { return a.English < b.English; }

static_assert(std::is_sorted(kGameModes.begin(), kGameModes.end(), EnglishBefore),
              "the game-mode table must stay sorted for the lookup");
static_assert(std::adjacent_find(kGameModes.begin(), kGameModes.end(),
                                 [](const GameModeRow& a, const GameModeRow& b) { return a.English == b.English; }) ==
                  kGameModes.end(),
              "English game-mode names must be distinct");

// The results as the records hold text, made once, in the order of the table.
const std::array<OptionalText, 25>& ChineseNames() {
  static const std::array<OptionalText, 25> names = [] {
    std::array<OptionalText, 25> result;
    for (size_t i = 0; i < kGameModes.size(); ++i) result[i] = kGameModes[i].Chinese;
    return result;
  }();
  return names;
}

}  // namespace

const OptionalText& Program::ProcessGameMode(const OptionalText& name) {
  if (!name) return name;
  const std::u16string_view key(*name);
  const auto row = std::lower_bound(kGameModes.begin(), kGameModes.end(), key,
                                    [](const GameModeRow& r, std::u16string_view k) { return r.English < k; });
  if (row == kGameModes.end() || row->English != key) return name;
  return ChineseNames()[static_cast<size_t>(row - kGameModes.begin())];
}

}  // namespace Quorvik
