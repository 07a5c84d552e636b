#pragma once
// Inputs for the benchmarks, the same on every run: matches that look like
// the ones a player uploads, and a large INI text.

#include <cstddef>
#include <string>
#include <vector>

#include "app/statistics.h"

namespace Bench {

// count matches of players players each, as the run uploads them: the game
// mode already translated (mostly Chinese names), the version without its
// NUL characters, player names cleaned, a mix of ASCII, accented and CJK
// names and of map names with characters that the JSON form escapes; local
// date-times.
std::vector<Quorvik::MatchStatistics> SampleMatches(size_t count, int players);

// Writes a match database (Client\dscore.dat, format version 6) of count
// matches like those above, every one of them kept (its first player is the
// local human), dates in the local kind. Raises std::runtime_error when the
// file cannot be written.
void WriteSampleDatabase(const std::string& path, size_t count, int players);

// The path of a database of `matches` matches of 8 players written by
// WriteSampleDatabase into the build folder ("bench-data"), written on first
// use unless a file of the right size is there already.
const std::string& SampleDatabase(size_t matches);

// An INI text of about `bytes` UTF-8 bytes: many sections with comment lines
// above them, settings with inline comments, quoted values holding comment
// characters and blanks, arrays in braces, some non-ASCII names and values,
// CR LF line breaks.
std::string SampleIniUtf8(size_t bytes);

}  // namespace Bench
