#pragma once
// The records of one match and its players, as the game client keeps them in
// Client\dscore.dat. Members are in the order the upload JSON writes them.

#include <cstdint>
#include <vector>

#include "app/optional_text.h"
#include "app/record_allocator.h"
#include "platform/datetime.h"

namespace Quorvik {

struct PlayerStatistics {
  OptionalText Name;
  int32_t Kills = 0;
  int32_t Losses = 0;
  int32_t Economy = 0;
  int32_t Score = 0;
  int32_t Side = 0;
  int32_t Team = 0;
  int32_t AILevel = 0;
  bool SawEnd = false;
  bool WasSpectator = false;
  bool Won = false;
  bool IsLocalPlayer = false;
  bool IsAI = false;
  int32_t Color = 255;
};

// The players of a match, in order.
using PlayerList = std::vector<PlayerStatistics, RecordAllocator<PlayerStatistics>>;

struct MatchStatistics {
  int32_t AverageFPS = 0;
  Platform::DateTime DateAndTime;
  int32_t GameID = 0;
  OptionalText GameMode;
  OptionalText GameVersion;
  int32_t LengthInSeconds = 0;
  bool MapIsCoop = false;
  OptionalText MapName;
  int32_t NumberOfHumanPlayers = 0;
  bool SawCompletion = false;
  bool IsValidForStar = true;
  PlayerList Players;
};

}  // namespace Quorvik
