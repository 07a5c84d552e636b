#pragma once
// The date-time value shared by the database reader, the JSON form and the
// INI library: 62 bits of 100-nanosecond ticks since 0001-01-01 00:00:00
// (proleptic Gregorian) under a two-bit kind, in one 64-bit word.

#include <cstdint>

namespace Platform {

enum class DateTimeKind : uint8_t {
  Unspecified = 0,
  Utc = 1,
  Local = 2,
  // Local, and the daylight-saving occurrence of a local time that happens
  // twice when the clocks are put back.
  LocalDaylight = 3,
};

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
constexpr int64_t TicksPerDay = 24 * TicksPerHour;
// 9999-12-31 23:59:59.9999999
constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
// Ticks of 1970-01-01 00:00:00.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

class DateTime {
 public:
  constexpr DateTime() = default;
  // ticks must lie in [0, MaxTicks].
  constexpr DateTime(int64_t ticks, DateTimeKind kind)
      : raw_(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)) {}
  static constexpr DateTime FromRaw(uint64_t raw) {
    DateTime d;
    d.raw_ = raw;
    return d;
  }

  constexpr uint64_t Raw() const { return raw_; }
  constexpr int64_t Ticks() const { return static_cast<int64_t>(raw_ & ((uint64_t{1} << 62) - 1)); }
  constexpr DateTimeKind Kind() const { return static_cast<DateTimeKind>(raw_ >> 62); }

  friend constexpr bool operator==(DateTime a, DateTime b) { return a.raw_ == b.raw_; }

 private:
  uint64_t raw_ = 0;
};

// A date and time of day in the proleptic Gregorian calendar.
struct CivilTime {
  int Year = 1;          // 1..9999
  int Month = 1;         // 1..12
  int Day = 1;           // 1..31
  int Hour = 0;          // 0..23
  int Minute = 0;        // 0..59
  int Second = 0;        // 0..59
  int64_t Fraction = 0;  // ticks within the second, 0..9,999,999
};

// Splits ticks (0..MaxTicks) into calendar fields.
CivilTime ToCivil(int64_t ticks);

// Joins calendar fields into ticks. Returns false when a field is out of
// range (month 13, 30 February, year 0 or 10000, ...).
bool FromCivil(const CivilTime& civil, int64_t& ticks);

// Days in the month of the given year, and whether the year is a leap year.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace Platform
