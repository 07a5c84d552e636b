#pragma once
// The fixed JSON form of the uploaded records: for each of the eight types
// that the upload writes, what it is and how it is written. The property
// lists, their order and their value forms live in the writer routines here;
// the text form of each value lives in JsonWriter. Nothing is discovered from
// the records at run time, and nothing here reads JSON.

#include <any>
#include <array>
#include <span>
#include <string>
#include <typeindex>

#include "app/json_writer.h"
#include "app/statistics.h"

namespace Quorvik {

// The lists that the writer routines take: records in order. A chunk of the
// upload is a contiguous run of StatisticsManager::Matches.
using MatchStatisticsList = std::span<const MatchStatistics>;
using PlayerStatisticsList = std::span<const PlayerStatistics>;

class SourceGenerationContext;

enum class JsonTypeInfoKind {
  // Boolean, integer, text, date-time: the writer's own standard forms.
  Value,
  Object,
  List,
};

// The metadata of one type.
struct JsonTypeInfo {
  std::type_index Type;
  JsonTypeInfoKind Kind;
  // Objects and lists: writes the value at the address (of Type), or null for
  // a null address. Values: none, the writer's typed operations write them.
  void (*Serialize)(JsonWriter& writer, const void* value);
  // Objects: a new record with its defaults; lists: a new empty list; as an
  // std::any holding Type. Values: none.
  std::any (*CreateObject)();
  const SourceGenerationContext* OriginatingContext;
};

class SourceGenerationContext {
 public:
  // The shared instance, built on first use and kept for the life of the
  // process.
  static const SourceGenerationContext& Default();

  // The compact JSON text of a chunk of matches: an array of match objects
  // with their player arrays, printable ASCII only, ready to be posted. Local
  // date-times take their offset from the machine's time zone at the moment
  // of the call. Raises nothing but std::bad_alloc.
  static std::string Serialize(MatchStatisticsList matches);

  // Returns form followed by the form encoding (as EncodeFormBytes makes it)
  // of what Serialize writes for the matches at the pointers, in their
  // order. The JSON text is written in that encoding as it is made: neither
  // it nor a copy of the matches is built. Raises nothing but std::bad_alloc.
  static std::string AppendFormEncoded(std::string form, std::span<const MatchStatistics* const> matches);

  // The metadata of one of the eight types (bool, int32_t, OptionalText,
  // Platform::DateTime, MatchStatistics, PlayerStatistics,
  // MatchStatisticsList, PlayerStatisticsList); nullptr for any other type.
  const JsonTypeInfo* GetTypeInfo(std::type_index type) const;

  // The list-of-matches metadata, with which each chunk is written.
  const JsonTypeInfo& ListMatchStatistics() const;

  // The writer routines. Each writes one value through the writer, or null
  // when the pointer is null.
  static void ListMatchStatisticsSerializeHandler(JsonWriter& writer, const MatchStatisticsList* value);
  static void MatchStatisticsSerializeHandler(JsonWriter& writer, const MatchStatistics* value);
  static void ListPlayerStatisticsSerializeHandler(JsonWriter& writer, const PlayerStatisticsList* value);
  static void PlayerStatisticsSerializeHandler(JsonWriter& writer, const PlayerStatistics* value);

  SourceGenerationContext(const SourceGenerationContext&) = delete;
  SourceGenerationContext& operator=(const SourceGenerationContext&) = delete;

 private:
  SourceGenerationContext();

  // The writer routines' bodies, for either writer.
  template <class Writer>
  static void WriteMatch(Writer& writer, const MatchStatistics& match);
  template <class Writer>
  static void WritePlayer(Writer& writer, const PlayerStatistics& player);

  // The creation routines, one per type, each recording this context as the
  // origin of what it builds.
  JsonTypeInfo Create_Boolean() const;
  JsonTypeInfo Create_Int32() const;
  JsonTypeInfo Create_String() const;
  JsonTypeInfo Create_DateTime() const;
  JsonTypeInfo Create_MatchStatistics() const;
  JsonTypeInfo Create_PlayerStatistics() const;
  JsonTypeInfo Create_ListMatchStatistics() const;
  JsonTypeInfo Create_ListPlayerStatistics() const;

  // The 26 property names, encoded once: the match's twelve, then the
  // player's fourteen, each in the order they are written.
  struct PropertyNames {
    JsonEncodedText AverageFPS{u"AverageFPS"};
    JsonEncodedText DateAndTime{u"DateAndTime"};
    JsonEncodedText GameID{u"GameID"};
    JsonEncodedText GameMode{u"GameMode"};
    JsonEncodedText GameVersion{u"GameVersion"};
    JsonEncodedText LengthInSeconds{u"LengthInSeconds"};
    JsonEncodedText MapIsCoop{u"MapIsCoop"};
    JsonEncodedText MapName{u"MapName"};
    JsonEncodedText NumberOfHumanPlayers{u"NumberOfHumanPlayers"};
    JsonEncodedText SawCompletion{u"SawCompletion"};
    JsonEncodedText IsValidForStar{u"IsValidForStar"};
    JsonEncodedText Players{u"Players"};
    JsonEncodedText Name{u"Name"};
    JsonEncodedText Kills{u"Kills"};
    JsonEncodedText Losses{u"Losses"};
    JsonEncodedText Economy{u"Economy"};
    JsonEncodedText Score{u"Score"};
    JsonEncodedText Side{u"Side"};
    JsonEncodedText Team{u"Team"};
    JsonEncodedText AILevel{u"AILevel"};
    JsonEncodedText SawEnd{u"SawEnd"};
    JsonEncodedText WasSpectator{u"WasSpectator"};
    JsonEncodedText Won{u"Won"};
    JsonEncodedText IsLocalPlayer{u"IsLocalPlayer"};
    JsonEncodedText IsAI{u"IsAI"};
    JsonEncodedText Color{u"Color"};
  };

  const PropertyNames names_;
  // In the order of the creation routines above.
  const std::array<JsonTypeInfo, 8> typeInfos_;
};

}  // namespace Quorvik
