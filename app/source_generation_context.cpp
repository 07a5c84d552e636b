/*
 * Turns match records and their players into compact JSON, either as plain text or form-encoded
 * behind an existing prefix. Both paths end in the same two templates, WriteMatch and WritePlayer,
 * so the property order is set in one place. The plain path gets there through the type metadata:
 * the list's function pointer leads to its handler, which writes each element through the
 * element's handler. The form path calls WriteMatch directly. The metadata and the encoded
 * property names sit in one shared, immutable instance made on first use.
 */
#include "app/source_generation_context.h"

namespace Quorvik {
namespace {

// Rough sizes of a written match (without players) and of a player, so that
// a chunk is usually written without the buffer growing.
constexpr size_t kBytesPerMatch = 352;
constexpr size_t kBytesPerPlayer = 256;

template <class T>
std::any CreateDefault() {
  // For a list type this holds an empty span, a view that owns no records.
  return std::any(T{});
}

// Writes a list of records as an array of their objects, or null for a null
// list: the one list form, for matches and for players alike.
template <class T, void (*WriteElement)(JsonWriter&, const T*)>
void WriteList(JsonWriter& writer, const std::span<const T>* value) {
  // A null address and an empty list differ in the output: the first gives null, the second [].
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  writer.WriteStartArray();
  for (const T& element : *value) WriteElement(writer, &element);
  writer.WriteEndArray();
}

// The metadata of a type that its handler writes (an object or a list).
template <class T, void (*Handler)(JsonWriter&, const T*)>
JsonTypeInfo WrittenTypeInfo(JsonTypeInfoKind kind, const SourceGenerationContext* context) {
  // Handler is a template argument, so the lambda captures nothing and can convert to the plain
  // function pointer that JsonTypeInfo stores. The cast is unchecked: the address passed must
  // point to exactly a T, which for a list is the span itself and not its first record. A null
  // address stays null and reaches the handler's own null branch.
  return {typeid(T), kind, [](JsonWriter& w, const void* v) { Handler(w, static_cast<const T*>(v)); },
          &CreateDefault<T>, context};
}

// A text member: null when absent.
template <class Writer>
void WriteText(Writer& writer, const JsonEncodedText& name, const OptionalText& text) {
  // The property is written in both cases, so every object has the same members whichever texts
  // are absent.
  if (text) writer.WriteString(name, *text);
  else writer.WriteNull(name);
}

}  // namespace

const SourceGenerationContext& SourceGenerationContext::Default() {
  // Construction must not call Default() again, since re-entering a static's initialisation is
  // undefined. The constructor only stores the handlers' addresses; they call Default() for the
  // names later, when they run.
  static const SourceGenerationContext instance;
  return instance;
}

// The order here is a contract: ListMatchStatistics() picks its entry by position, so inserting or
// moving an entry before it means changing that index too.
SourceGenerationContext::SourceGenerationContext()
    : names_(),
      typeInfos_{Create_Boolean(),
                 Create_Int32(),
                 Create_String(),
                 Create_DateTime(),
                 Create_MatchStatistics(),
                 Create_PlayerStatistics(),
                 Create_ListMatchStatistics(),
                 Create_ListPlayerStatistics()} {}

// The four value types carry null for both function pointers, so a caller has to look at Kind
// before calling through them.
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

JsonTypeInfo SourceGenerationContext::Create_MatchStatistics() const {
  return WrittenTypeInfo<MatchStatistics, MatchStatisticsSerializeHandler>(JsonTypeInfoKind::Object, this);
}

JsonTypeInfo SourceGenerationContext::Create_PlayerStatistics() const {
  return WrittenTypeInfo<PlayerStatistics, PlayerStatisticsSerializeHandler>(JsonTypeInfoKind::Object, this);
}

JsonTypeInfo SourceGenerationContext::Create_ListMatchStatistics() const {
  return WrittenTypeInfo<MatchStatisticsList, ListMatchStatisticsSerializeHandler>(JsonTypeInfoKind::List, this);
}

JsonTypeInfo SourceGenerationContext::Create_ListPlayerStatistics() const {
  return WrittenTypeInfo<PlayerStatisticsList, ListPlayerStatisticsSerializeHandler>(JsonTypeInfoKind::List, this);
}

// Compares against each entry in turn; the result points into this context's own array and lives
// as long as the context.
const JsonTypeInfo* SourceGenerationContext::GetTypeInfo(std::type_index type) const {
  for (const JsonTypeInfo& info : typeInfos_) {
    if (info.Type == type) return &info;
  }
  return nullptr;
}

// Index 6 is the seventh entry, the one made by Create_ListMatchStatistics.
const JsonTypeInfo& SourceGenerationContext::ListMatchStatistics() const { return typeInfos_[6]; }

std::string SourceGenerationContext::AppendFormEncoded(std::string form,
                                                       std::span<const MatchStatistics* const> matches) {
  size_t players = 0;
  // Each pointer is dereferenced here and again when its match is written, so none may be null.
  for (const MatchStatistics* m : matches) players += m->Players.size();
  // A written match or player is about half again as long in its form.
  const size_t json = 2 + matches.size() * kBytesPerMatch + players * kBytesPerPlayer;
  // For 2 matches with 6 players in all, json is 2 + 704 + 1536 = 2242; with a 10-byte form the
  // capacity is 10 + 2242 + 1121 = 3373. It has to be computed before the next line moves form
  // away.
  const size_t capacity = form.size() + json + json / 2;
  FormEncodedJsonWriter writer(std::move(form), capacity);
  writer.WriteStartArray();
  for (const MatchStatistics* m : matches) WriteMatch(writer, *m);
  writer.WriteEndArray();
  return writer.TakeText();
}

std::string SourceGenerationContext::Serialize(MatchStatisticsList matches) {
  size_t players = 0;
  for (const MatchStatistics& m : matches) players += m.Players.size();
  JsonWriter writer(2 + matches.size() * kBytesPerMatch + players * kBytesPerPlayer);
  // Passes the address of the span parameter, the MatchStatisticsList that the list's handler
  // casts back to.
  Default().ListMatchStatistics().Serialize(writer, &matches);
  return writer.TakeText();
}

void SourceGenerationContext::ListMatchStatisticsSerializeHandler(JsonWriter& writer,
                                                                  const MatchStatisticsList* value) {
  WriteList<MatchStatistics, MatchStatisticsSerializeHandler>(writer, value);
}

void SourceGenerationContext::MatchStatisticsSerializeHandler(JsonWriter& writer, const MatchStatistics* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  WriteMatch(writer, *value);
}

// Defined in this source file, so both instantiations, for JsonWriter and for
// FormEncodedJsonWriter, come from the calls here. Being static, it takes the encoded names from
// the shared instance.
template <class Writer>
void SourceGenerationContext::WriteMatch(Writer& writer, const MatchStatistics& match) {
  const PropertyNames& n = Default().names_;
  writer.WriteStartObject();
  writer.WriteNumber(n.AverageFPS, match.AverageFPS);
  writer.WriteDateTime(n.DateAndTime, match.DateAndTime);
  writer.WriteNumber(n.GameID, match.GameID);
  WriteText(writer, n.GameMode, match.GameMode);
  WriteText(writer, n.GameVersion, match.GameVersion);
  writer.WriteNumber(n.LengthInSeconds, match.LengthInSeconds);
  writer.WriteBoolean(n.MapIsCoop, match.MapIsCoop);
  WriteText(writer, n.MapName, match.MapName);
  writer.WriteNumber(n.NumberOfHumanPlayers, match.NumberOfHumanPlayers);
  writer.WriteBoolean(n.SawCompletion, match.SawCompletion);
  writer.WriteBoolean(n.IsValidForStar, match.IsValidForStar);
  writer.WritePropertyName(n.Players);
  writer.WriteStartArray();
  // Players are written directly and not through ListPlayerStatisticsSerializeHandler, which
  // accepts only a JsonWriter. A match without players still gets an empty array.
  for (const PlayerStatistics& player : match.Players) WritePlayer(writer, player);
  writer.WriteEndArray();
  writer.WriteEndObject();
}

void SourceGenerationContext::ListPlayerStatisticsSerializeHandler(JsonWriter& writer,
                                                                   const PlayerStatisticsList* value) {
  WriteList<PlayerStatistics, PlayerStatisticsSerializeHandler>(writer, value);
}

void SourceGenerationContext::PlayerStatisticsSerializeHandler(JsonWriter& writer, const PlayerStatistics* value) {
  if (value == nullptr) {
    writer.WriteNullValue();
    return;
  }
  WritePlayer(writer, *value);
}

template <class Writer>
void SourceGenerationContext::WritePlayer(Writer& writer, const PlayerStatistics& player) {
  const PropertyNames& n = Default().names_;
  writer.WriteStartObject();
  WriteText(writer, n.Name, player.Name);
  writer.WriteNumber(n.Kills, player.Kills);
  writer.WriteNumber(n.Losses, player.Losses);
  writer.WriteNumber(n.Economy, player.Economy);
  writer.WriteNumber(n.Score, player.Score);
  writer.WriteNumber(n.Side, player.Side);
  writer.WriteNumber(n.Team, player.Team);
  writer.WriteNumber(n.AILevel, player.AILevel);
  writer.WriteBoolean(n.SawEnd, player.SawEnd);
  writer.WriteBoolean(n.WasSpectator, player.WasSpectator);
  writer.WriteBoolean(n.Won, player.Won);
  writer.WriteBoolean(n.IsLocalPlayer, player.IsLocalPlayer);
  writer.WriteBoolean(n.IsAI, player.IsAI);
  // A player whose record carried no colour still has the member's default, so 255 is written.
  writer.WriteNumber(n.Color, player.Color);
  writer.WriteEndObject();
}

}  // namespace Quorvik
