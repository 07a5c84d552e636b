/*
 * Checks the JSON text that the serialisation context writes for matches, players and their lists.
 * The tests reach the writers in three ways: through Serialize for a whole list, through the
 * handlers called directly, and through the metadata looked up by type, which WrittenBy wraps.
 * Exact texts fix member order, escaping and default values, and the later tests compare the
 * routes with each other. Tests that write the sample's local date first set a zone, since the
 * offset becomes part of the text.
 */
#include "app/source_generation_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/datetime.h"
#include "support/scoped_env.h"

namespace {

using Quorvik::MatchStatistics;
using Quorvik::PlayerStatistics;
using Quorvik::SourceGenerationContext;

MatchStatistics SampleMatch() {
  MatchStatistics m;
  m.AverageFPS = 59;
  int64_t ticks = 0;
  // The last value counts ticks of 100 ns, so 2500000 is a quarter of a second and is written as
  // ".25" without trailing zeros.
  EXPECT_TRUE(Platform::FromCivil({2023, 11, 5, 21, 5, 9, 2500000}, ticks));
  m.DateAndTime = Platform::DateTime(ticks, Platform::DateTimeKind::Local);
  m.GameID = 123456789;
  m.GameMode = u"常规作战";
  m.GameVersion = u"1.2";
  m.LengthInSeconds = 1234;
  m.MapName = u"North & South";
  m.NumberOfHumanPlayers = 2;
  m.SawCompletion = true;
  PlayerStatistics eagle;
  eagle.Name = u"Eagle";
  eagle.Kills = 25;
  eagle.Losses = 3;
  eagle.Economy = 15000;
  eagle.Score = 4200;
  eagle.Side = 1;
  eagle.SawEnd = true;
  eagle.Won = true;
  eagle.IsLocalPlayer = true;
  eagle.Color = 3;
  PlayerStatistics fox;
  fox.Name = u"Fox<1>";
  fox.Kills = 7;
  fox.Losses = 12;
  fox.Economy = 9000;
  fox.Score = 1800;
  fox.Team = 1;
  fox.SawEnd = true;
  m.Players = {eagle, fox};
  return m;
}

TEST(SourceGenerationContextZoned, WritesOneMatchWithTwoPlayersToTheByte) {
  // In POSIX notation the sign is reversed: "UTC-8" lies eight hours east of UTC and gives
  // "+08:00" in the text.
  TestSupport::ScopedZone zone("UTC-8");
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  const std::vector<MatchStatistics> chunk{SampleMatch()};
  EXPECT_EQ(SourceGenerationContext::Serialize(chunk),
            R"([{"AverageFPS":59,"DateAndTime":"2023-11-05T21:05:09.25+08:00","GameID":123456789,)"
            R"("GameMode":"\u5E38\u89C4\u4F5C\u6218","GameVersion":"1.2","LengthInSeconds":1234,"MapIsCoop":false,)"
            R"("MapName":"North \u0026 South","NumberOfHumanPlayers":2,"SawCompletion":true,"IsValidForStar":true,)"
            R"("Players":[{"Name":"Eagle","Kills":25,"Losses":3,"Economy":15000,"Score":4200,"Side":1,"Team":0,)"
            R"("AILevel":0,"SawEnd":true,"WasSpectator":false,"Won":true,"IsLocalPlayer":true,"IsAI":false,"Color":3},)"
            R"({"Name":"Fox\u003C1\u003E","Kills":7,"Losses":12,"Economy":9000,"Score":1800,"Side":0,"Team":1,)"
            R"("AILevel":0,"SawEnd":true,"WasSpectator":false,"Won":false,"IsLocalPlayer":false,"IsAI":false,)"
            R"("Color":255}]}])");
}

// An absent text becomes null while an empty one becomes "", which is why the second match sets an
// empty GameMode. The default date has no kind, so it carries no offset and the test needs no
// fixed zone.
TEST(SourceGenerationContextZoned, WritesNewRecordsWithAbsentTextAsNull) {
  MatchStatistics m;
  m.Players.emplace_back();
  MatchStatistics empty;
  empty.GameMode = u"";
  const std::vector<MatchStatistics> chunk{m, empty};
  EXPECT_EQ(SourceGenerationContext::Serialize(chunk),
            R"([{"AverageFPS":0,"DateAndTime":"0001-01-01T00:00:00","GameID":0,"GameMode":null,"GameVersion":null,)"
            R"("LengthInSeconds":0,"MapIsCoop":false,"MapName":null,"NumberOfHumanPlayers":0,"SawCompletion":false,)"
            R"("IsValidForStar":true,"Players":[{"Name":null,"Kills":0,"Losses":0,"Economy":0,"Score":0,"Side":0,)"
            R"("Team":0,"AILevel":0,"SawEnd":false,"WasSpectator":false,"Won":false,"IsLocalPlayer":false,)"
            R"("IsAI":false,"Color":255}]},)"
            R"({"AverageFPS":0,"DateAndTime":"0001-01-01T00:00:00","GameID":0,"GameMode":"","GameVersion":null,)"
            R"("LengthInSeconds":0,"MapIsCoop":false,"MapName":null,"NumberOfHumanPlayers":0,"SawCompletion":false,)"
            R"("IsValidForStar":true,"Players":[]}])");
}

TEST(SourceGenerationContext, WritesEmptyListAndAbsentValuesAsTheirForms) {
  EXPECT_EQ(SourceGenerationContext::Serialize({}), "[]");

  Quorvik::JsonWriter writer;
  // The four handlers write inside one array, so the result also shows that a null record counts
  // as a value and gets its comma.
  writer.WriteStartArray();
  SourceGenerationContext::ListMatchStatisticsSerializeHandler(writer, nullptr);
  SourceGenerationContext::MatchStatisticsSerializeHandler(writer, nullptr);
  SourceGenerationContext::ListPlayerStatisticsSerializeHandler(writer, nullptr);
  SourceGenerationContext::PlayerStatisticsSerializeHandler(writer, nullptr);
  writer.WriteEndArray();
  EXPECT_EQ(writer.TakeText(), "[null,null,null,null]");
}

// The matches get the IDs 1, 2 and 3, and subspan(1, 2) takes two of them from index 1. The comma
// at the end of each search text keeps an ID such as 10 from passing for 1.
TEST(SourceGenerationContext, SerialisesASubRangeOfTheMatches) {
  std::vector<MatchStatistics> matches(3);
  for (int i = 0; i < 3; ++i) matches[static_cast<size_t>(i)].GameID = i + 1;
  const std::string text = SourceGenerationContext::Serialize(Quorvik::MatchStatisticsList(matches).subspan(1, 2));
  EXPECT_EQ(text.find("\"GameID\":1,"), std::string::npos);
  EXPECT_NE(text.find("\"GameID\":2,"), std::string::npos);
  // The closing and opening braces in front show that match 3 directly follows another match in
  // the list.
  EXPECT_NE(text.find("},{\"AverageFPS\":0,\"DateAndTime\":\"0001-01-01T00:00:00\",\"GameID\":3,"), std::string::npos);
}

// The text that a type's metadata writes for one value.
std::string WrittenBy(std::type_index type, const void* value) {
  const Quorvik::JsonTypeInfo* info = SourceGenerationContext::Default().GetTypeInfo(type);
  EXPECT_NE(info, nullptr);
  // A type that is unknown or has no writer gives an empty string, which differs from the "null"
  // written for a null value. The early return also keeps the null pointers from being used.
  if (info == nullptr || info->Serialize == nullptr) return {};
  Quorvik::JsonWriter writer;
  info->Serialize(writer, value);
  return writer.TakeText();
}

TEST(SourceGenerationContextZoned, TheListMetadataWritesWhatTheRunSends) {
  TestSupport::ScopedZone zone("UTC-8");
  const std::vector<MatchStatistics> chunk{SampleMatch(), MatchStatistics{}};
  const Quorvik::MatchStatisticsList list(chunk);
  const SourceGenerationContext& context = SourceGenerationContext::Default();
  // Addresses are compared: the named accessor and the lookup by type must return the very same
  // metadata object, not two equal ones.
  EXPECT_EQ(&context.ListMatchStatistics(), context.GetTypeInfo(typeid(Quorvik::MatchStatisticsList)));
  EXPECT_EQ(WrittenBy(typeid(Quorvik::MatchStatisticsList), &list), SourceGenerationContext::Serialize(chunk));
}

// The metadata compose: a list is its elements' objects, a match's Players
// is the player list, so each record form is written in one place.
TEST(SourceGenerationContextZoned, EachMetadataWritesItsPartsThroughTheOthers) {
  // The sample's date is local, so its text depends on the zone. One zone is held for the whole
  // test, so the parts and the wholes are written under the same offset.
  TestSupport::ScopedZone zone("UTC-8");
  const MatchStatistics match = SampleMatch();
  const std::vector<MatchStatistics> matches{match, MatchStatistics{}};
  const Quorvik::MatchStatisticsList matchList(matches);
  const Quorvik::PlayerStatisticsList playerList(match.Players);

  EXPECT_EQ(WrittenBy(typeid(Quorvik::MatchStatisticsList), &matchList),
            "[" + WrittenBy(typeid(MatchStatistics), &matches[0]) + "," +
                WrittenBy(typeid(MatchStatistics), &matches[1]) + "]");
  EXPECT_EQ(WrittenBy(typeid(Quorvik::PlayerStatisticsList), &playerList),
            "[" + WrittenBy(typeid(PlayerStatistics), &match.Players[0]) + "," +
                WrittenBy(typeid(PlayerStatistics), &match.Players[1]) + "]");
  const std::string matchText = WrittenBy(typeid(MatchStatistics), &match);
  // Players is the last member of a match, so the match's text must end with the player list
  // followed by the closing brace of the match.
  const std::string players = "\"Players\":" + WrittenBy(typeid(Quorvik::PlayerStatisticsList), &playerList) + "}";
  // Without this check a shorter match text would make the unsigned subtraction below wrap, and
  // substr would throw instead of reporting a plain failure.
  ASSERT_GE(matchText.size(), players.size());
  EXPECT_EQ(matchText.substr(matchText.size() - players.size()), players);
}

// Only the record types and their lists have writers; the value types are
// written by the writer's own typed operations, and other types are unknown.
TEST(SourceGenerationContext, WritersBelongToTheRecordsAndTheirListsOnly) {
  const SourceGenerationContext& context = SourceGenerationContext::Default();
  // These member types are known to the context but have a null Serialize, so a caller has to test
  // that pointer and not just whether the lookup succeeded.
  for (const std::type_index value :
       {std::type_index(typeid(bool)), std::type_index(typeid(int32_t)), std::type_index(typeid(Quorvik::OptionalText)),
        std::type_index(typeid(Platform::DateTime))}) {
    SCOPED_TRACE(value.name());
    const Quorvik::JsonTypeInfo* info = context.GetTypeInfo(value);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Serialize, nullptr);
    EXPECT_EQ(info->OriginatingContext, &context);
  }
  // A null list still has a writer, which puts "null". The two lookups below return no metadata at
  // all: a vector of matches is a different type from the list type and is not found under it.
  EXPECT_EQ(WrittenBy(typeid(Quorvik::MatchStatisticsList), nullptr), "null");
  EXPECT_EQ(context.GetTypeInfo(typeid(int64_t)), nullptr);
  EXPECT_EQ(context.GetTypeInfo(typeid(std::vector<MatchStatistics>)), nullptr);
}

// Objects come back inside std::any, and any_cast throws when the held type is not exactly the one
// named, so the casts check the type as well. The values to keep are the ones that are not zero:
// IsValidForStar is true and Color is 255.
TEST(SourceGenerationContext, CreatesRecordsWithTheirDefaults) {
  const SourceGenerationContext& context = SourceGenerationContext::Default();
  const auto match = std::any_cast<MatchStatistics>(context.GetTypeInfo(typeid(MatchStatistics))->CreateObject());
  EXPECT_TRUE(match.IsValidForStar);
  EXPECT_TRUE(match.Players.empty());
  EXPECT_FALSE(match.GameMode.has_value());
  const auto player = std::any_cast<PlayerStatistics>(context.GetTypeInfo(typeid(PlayerStatistics))->CreateObject());
  EXPECT_EQ(player.Color, 255);
  EXPECT_FALSE(player.Name.has_value());
  const auto list = std::any_cast<Quorvik::MatchStatisticsList>(context.ListMatchStatistics().CreateObject());
  EXPECT_TRUE(list.empty());
}

}  // namespace
