#pragma once
// The reader of the game client's match database (Client\dscore.dat) and the
// owner of the matches it keeps: those the local player played as a human.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/statistics.h"
#include "platform/datetime.h"

namespace Quorvik {

class StatisticsManager {
 public:
  // Reads the database at path (format version 6) into Matches. When the file
  // cannot be opened or read it writes "Can't process gameplay history! Press
  // any key exit!", waits for one key and ends the process with exit code 0:
  // it never returns then.
  explicit StatisticsManager(std::u16string_view path);

  // A manager that has read nothing yet, for reading with ReadDatabase.
  StatisticsManager() = default;

  // Reads the database at path laid out in the given format version (above 6
  // reads as 6, below 0 as 0) and appends its kept matches to Matches in file
  // order. A record whose date-time cannot be decoded is consumed and dropped
  // with the status line "Removed one gameplay history. Reason: time error.".
  // A file that ends inside the header or a counted record ends the list after
  // the last complete record. Raises Platform::FileError when the file cannot
  // be opened or read; Matches is then left as it was before the call.
  void ReadDatabase(std::u16string_view path, int32_t version);

  // Decodes a date-time as stored in the database: unspecified and UTC values
  // as they stand, local ones (stored as UTC ticks) moved into the machine's
  // zone. Returns none when the value cannot be decoded.
  static std::optional<Platform::DateTime> DecodeDateTime(uint64_t stored);

  std::vector<MatchStatistics> Matches;
};

}  // namespace Quorvik
