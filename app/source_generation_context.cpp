/*
 * Writes a chunk of matches as JSON through a fixed chain of handlers. Serialize takes the list
 * metadata from the one shared context and calls its function pointer; that leads to the match
 * handler for each record, which passes its players on to the player-list handler and so to the
 * player handler. One JsonWriter is handed down the chain by reference, so the text grows strictly
 * in call order. The handlers are static and fetch the encoded property names through Default(),
 * which builds the context on first use.
 */
#include "app/source_generation_context.h"

namespace Quorvik {
namespace {

// Rough sizes of a written match (without players) and of a player, so that
// a chunk is usually written without the buffer growing.
constexpr size_t kBytesPerMatch = 352;
constexpr size_t kBytesPerPlayer = 256;

// T{} applies the member defaults, so a new player has Color 255 and a new match has
// IsValidForStar true. For the two list types it gives an empty span, which owns no records.
template <class T>
std::any CreateDefault() {
  return std::any(T{});
}

}  // namespace

const SourceGenerationContext& SourceGenerationContext::Default() {
  // The language initialises a function-local static once, even when several threads arrive
  // together, and later calls return the same object.
  static const SourceGenerationContext instance;
  return instance;
}

// The position of each entry matters: ListMatchStatistics() picks index 6, so inserting or moving
// an entry before it would make it return the metadata of another type. Each entry also keeps the
// address of this context, which is why the class cannot be copied without leaving entries that
// point to the old object.
SourceGenerationContext::SourceGenerationContext()
    : names_(),
      typeInfos_{Create_Boolean(),          Create_Int32(),
                 Create_String(),           Create_DateTime(),
                 Create_MatchStatistics(),  Create_PlayerStatistics(),
                 Create_ListMatchStatistics(), Create_ListPlayerStatistics()} {}

JsonTypeInfo SourceGenerationContext::Create_Boolean() const {
  return {typeid(bool), JsonTypeInfoKind::Value, nullptr, nullptr, this};
}

JsonTypeInfo SourceGenerationContext::Create_Int32() const {
  return {typeid(int32_t), JsonTypeInfoKind::Value, nullptr, nullptr, this};
}

JsonTypeInfo SourceGenerationContext::Create_String() const {
  return {typeid(OptionalText), JsonTypeInfoKind::Value, nullptr, nullptr, this};
}

JsonTypeInfo SourceGenerationContext::Create_DateTime() const {
  return {typeid(Platform::DateTime), JsonTypeInfoKind::Value, nullptr, nullptr, this};
}

// The lambda captures nothing, so it converts to the plain function pointer that JsonTypeInfo
// holds. It restores the type that const void* hides; the caller must therefore pass the address
// of a MatchStatistics.
JsonTypeInfo SourceGenerationContext::Create_MatchStatistics() const {
  return {typeid(MatchStatistics), JsonTypeInfoKind::Object,
          [](JsonWriter& w, const void* v) { MatchStatisticsSerializeHandler(w, static_cast<const MatchStatistics*>(v)); },
          &CreateDefault<MatchStatistics>, this};
}

JsonTypeInfo SourceGenerationContext::Create_PlayerStatistics() const {
  return {typeid(PlayerStatistics), JsonTypeInfoKind::Object,
          [](JsonWriter& w, const void* v) { PlayerStatisticsSerializeHandler(w, static_cast<const PlayerStatistics*>(v)); },
          &CreateDefault<PlayerStatistics>, this};
}

JsonTypeInfo SourceGenerationContext::Create_ListMatchStatistics() const {
  return {typeid(MatchStatisticsList), JsonTypeInfoKind::List,
          [](JsonWriter& w, const void* v) {
            // The address is that of the span itself, not of its first match.
            ListMatchStatisticsSerializeHandler(w, static_cast<const MatchStatisticsList*>(v));
          },
          &CreateDefault<MatchStatisticsList>, this};
}

JsonTypeInfo SourceGenerationContext::Create_ListPlayerStatistics() const {
  return {typeid(PlayerStatisticsList), JsonTypeInfoKind::List,
          [](JsonWriter& w, const void* v) {
            ListPlayerStatisticsSerializeHandler(w, static_cast<const PlayerStatisticsList*>(v));
          },
          &CreateDefault<PlayerStatisticsList>, this};
}

// Compares exact types. The lists are registered as spans, so asking for
// std::vector<MatchStatistics> yields nullptr. The returned pointer leads into this context and
// lives as long as it does.
const JsonTypeInfo* SourceGenerationContext::GetTypeInfo(std::type_index type) const {
  for (const JsonTypeInfo& info : typeInfos_) {
    if (info.Type == type) return &info;
  }
  return nullptr;
}

const JsonTypeInfo& SourceGenerationContext::ListMatchStatistics() const { return typeInfos_[6]; }

std::string SourceGenerationContext::Serialize(MatchStatisticsList matches) {
  size_t players = 0;
  for (const MatchStatistics& m : matches) players += m.Players.size();
  // The 2 stands for the enclosing brackets. A chunk of 200 matches with 8 players each reserves 2
  // + 200 * 352 + 1600 * 256 = 480002 bytes.
  JsonWriter writer(2 + matches.size() * kBytesPerMatch + players * kBytesPerPlayer);
  Default().ListMatchStatistics().Serialize(writer, &matches);
  return writer.TakeText();
}

void SourceGenerationContext::ListMatchStatisticsSerializeHandler(JsonWriter& writer,
                                                                  const MatchStatisticsList* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  // An empty list skips the loop and comes out as an empty array, unlike a null pointer, which is
  // written as null.
  writer.WriteStartArray();
  for (const MatchStatistics& match : *value) MatchStatisticsSerializeHandler(writer, &match);
  writer.WriteEndArray();
}

void SourceGenerationContext::MatchStatisticsSerializeHandler(JsonWriter& writer, const MatchStatistics* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  const PropertyNames& n = Default().names_;
  writer.WriteStartObject();
  writer.WriteNumber(n.AverageFPS, value->AverageFPS);
  writer.WriteDateTime(n.DateAndTime, value->DateAndTime);
  writer.WriteNumber(n.GameID, value->GameID);
  writer.WriteString(n.GameMode, value->GameMode);
  writer.WriteString(n.GameVersion, value->GameVersion);
  writer.WriteNumber(n.LengthInSeconds, value->LengthInSeconds);
  writer.WriteBoolean(n.MapIsCoop, value->MapIsCoop);
  writer.WriteString(n.MapName, value->MapName);
  writer.WriteNumber(n.NumberOfHumanPlayers, value->NumberOfHumanPlayers);
  writer.WriteBoolean(n.SawCompletion, value->SawCompletion);
  writer.WriteBoolean(n.IsValidForStar, value->IsValidForStar);
  writer.WritePropertyName(n.Players);
  // The handler takes a pointer to a span while the record holds a vector, so a named local view
  // is needed. It copies no players and is used only during the next call.
  const PlayerStatisticsList players(value->Players);
  ListPlayerStatisticsSerializeHandler(writer, &players);
  writer.WriteEndObject();
}

void SourceGenerationContext::ListPlayerStatisticsSerializeHandler(JsonWriter& writer,
                                                                   const PlayerStatisticsList* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  writer.WriteStartArray();
  for (const PlayerStatistics& player : *value) PlayerStatisticsSerializeHandler(writer, &player);
  writer.WriteEndArray();
}

// The order of the calls is the order in the JSON. It differs from the order in which ReadPlayer
// takes the fields from the database, so a change to one sequence does not carry over to the
// other.
void SourceGenerationContext::PlayerStatisticsSerializeHandler(JsonWriter& writer, const PlayerStatistics* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  const PropertyNames& n = Default().names_;
  writer.WriteStartObject();
  writer.WriteString(n.Name, value->Name);
  writer.WriteNumber(n.Kills, value->Kills);
  writer.WriteNumber(n.Losses, value->Losses);
  writer.WriteNumber(n.Economy, value->Economy);
  writer.WriteNumber(n.Score, value->Score);
  writer.WriteNumber(n.Side, value->Side);
  writer.WriteNumber(n.Team, value->Team);
  writer.WriteNumber(n.AILevel, value->AILevel);
  writer.WriteBoolean(n.SawEnd, value->SawEnd);
  writer.WriteBoolean(n.WasSpectator, value->WasSpectator);
  writer.WriteBoolean(n.Won, value->Won);
  writer.WriteBoolean(n.IsLocalPlayer, value->IsLocalPlayer);
  writer.WriteBoolean(n.IsAI, value->IsAI);
  writer.WriteNumber(n.Color, value->Color);
  writer.WriteEndObject();
}

}  // namespace Quorvik
