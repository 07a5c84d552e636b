#pragma once
// The local clock and the machine's time-zone rules. Offsets are in ticks
// (100 ns) and are added to a UTC time to give local time.

#include <cstdint>
#include <string>

namespace Platform {

struct TimeOfDay {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The current local time of day, by the zone rules loaded at the first
// question about the zone.
TimeOfDay LocalTimeOfDay();

// The time separator of the user's culture (on POSIX the LC_TIME locale that
// setlocale(LC_ALL, "") chose; ":" in the C locale). Read once and kept: on
// POSIX read again after the program sets another LC_TIME locale, on
// Windows kept for the life of the process.
std::u16string CultureTimeSeparator();

// The negative and positive sign texts with which the user's culture
// writes numbers; either may be empty where the culture names none.
struct CultureSigns {
  std::u16string Negative;
  std::u16string Positive;
};

// The sign texts of the user's culture (on POSIX those of the LC_MONETARY
// locale that setlocale(LC_ALL, "") chose, the only sign texts a POSIX
// locale has; both empty in the C locale).
CultureSigns CultureNumberSigns();

struct UtcOffset {
  int64_t OffsetTicks = 0;
  // The instant lies inside the interval that the clocks repeat when they are
  // put back, before the change, so the local time it gives occurs twice and
  // this is its first, daylight-saving occurrence (the one with the larger
  // offset, whatever daylight flag the zone data gives it).
  bool AmbiguousDaylight = false;
};

// The zone's offset at a UTC instant (ticks 0..MaxTicks).
UtcOffset OffsetAtUtc(int64_t utcTicks);

// The zone's offset for a local date-time (ticks 0..MaxTicks): its standard
// offset plus the daylight delta when the time lies in daylight-saving time.
// Inside a repeated interval the time counts as daylight time (the larger
// offset, in force before the clocks went back) only when daylightOccurrence
// is set; inside a skipped interval it takes the offset in force before the
// clocks went forward, the standard one.
int64_t OffsetForLocal(int64_t localTicks, bool daylightOccurrence);

}  // namespace Platform
