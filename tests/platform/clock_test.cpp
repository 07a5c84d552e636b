/*
 * Checks the offset of local time from UTC in both directions: OffsetAtUtc starts from a UTC
 * instant, OffsetForLocal from a wall-clock time. Two tables give fixed expectations, a third
 * group feeds the result of the first function into the second, and a last test switches zones
 * within one process. All times are tick counts, and nothing in the number tells UTC from local;
 * that depends on the function receiving it. Each test sets its zone through ScopedZone before
 * converting, because the offsets depend on that process-wide setting.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/datetime.h"
#include "support/scoped_env.h"

namespace {

using Platform::TicksPerHour;
using Platform::TicksPerMinute;
using TestSupport::ScopedZone;

// Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value. A
// refused date is therefore reported, but the caller still gets a number.
int64_t Ticks(int y, int mo, int d, int h, int mi, int s = 0) {
  int64_t t = 0;
  EXPECT_TRUE(Platform::FromCivil({y, mo, d, h, mi, s, 0}, t));
  return t;
}

// The zone strings follow the POSIX sign, which counts hours west of Greenwich: "UTC-8" is eight
// hours ahead of UTC and "UTC+5" five hours behind. The offset field has the opposite sign,
// positive to the east.
struct UtcCase {
  const char* name;
  const char* tz;
  int64_t utc;
  int64_t offset;
  bool ambiguous;
};

class OffsetAtUtcCase : public testing::TestWithParam<UtcCase> {};

TEST_P(OffsetAtUtcCase, GivesOffsetAndRepeatedHourMark) {
  const auto& c = GetParam();
  ScopedZone zone(c.tz);
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  const Platform::UtcOffset got = Platform::OffsetAtUtc(c.utc);
  EXPECT_EQ(got.OffsetTicks, c.offset);
  // The mark is set only in the first pass of a repeated hour. In New York, 05:30 UTC less 4 hours
  // and 06:30 UTC less 5 hours both read 01:30, and only the first is marked.
  EXPECT_EQ(got.AmbiguousDaylight, c.ambiguous);
}

// New York puts its clocks back at 2024-11-03 06:00 UTC (02:00 EDT -> 01:00 EST).
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetAtUtcCase,
    testing::Values(
        UtcCase{"plus8_year1", "UTC-8", 0, 8 * TicksPerHour, false},
        UtcCase{"plus8_year9999", "UTC-8", Platform::MaxTicks, 8 * TicksPerHour, false},
        UtcCase{"minus5", "UTC+5", Ticks(2024, 7, 1, 0, 0), -5 * TicksPerHour, false},
        UtcCase{"ny_summer", "America/New_York", Ticks(2024, 7, 1, 12, 0), -4 * TicksPerHour, false},
        UtcCase{"ny_before_repeat", "America/New_York", Ticks(2024, 11, 3, 4, 59), -4 * TicksPerHour, false},
        UtcCase{"ny_repeated_daylight", "America/New_York", Ticks(2024, 11, 3, 5, 30), -4 * TicksPerHour, true},
        UtcCase{"ny_repeated_standard", "America/New_York", Ticks(2024, 11, 3, 6, 30), -5 * TicksPerHour, false},
        UtcCase{"st_johns", "America/St_Johns", Ticks(2024, 1, 15, 12, 0), -(3 * TicksPerHour + 30 * TicksPerMinute),
                false},
        // Dublin's zone data flags winter as its daylight time (negative
        // saving); the summer hour before 2024-10-27 01:00 UTC is still the
        // first occurrence of the repeated hour.
        UtcCase{"dublin_repeated_summer", "Europe/Dublin", Ticks(2024, 10, 27, 0, 30), 1 * TicksPerHour, true},
        UtcCase{"dublin_repeated_winter", "Europe/Dublin", Ticks(2024, 10, 27, 1, 30), 0, false},
        UtcCase{"dublin_winter", "Europe/Dublin", Ticks(2024, 1, 15, 12, 0), 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Here local is a wall-clock time, and daylight says which occurrence is meant when the clock
// shows that time twice.
struct LocalCase {
  const char* name;
  const char* tz;
  int64_t local;
  bool daylight;
  int64_t offset;
};

class OffsetForLocalCase : public testing::TestWithParam<LocalCase> {};

TEST_P(OffsetForLocalCase, GivesStandardPlusDaylightWhereItApplies) {
  const auto& c = GetParam();
  ScopedZone zone(c.tz);
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  // The mark matters only for repeated times: New York's 01:30 on 3 November gives -5 hours
  // unmarked and -4 marked, while a July noon gives -4 without it. A skipped time such as 02:30 on
  // 10 March takes the standard offset, -5.
  EXPECT_EQ(Platform::OffsetForLocal(c.local, c.daylight), c.offset);
}

// The year1 and max rows sit at the ends of the tick range, where subtracting the offset would
// leave it: tick 0 less 8 hours is negative. An offset is still expected there.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetForLocalCase,
    testing::Values(
        LocalCase{"plus8", "UTC-8", Ticks(2024, 7, 31, 13, 5), false, 8 * TicksPerHour},
        LocalCase{"year1", "UTC-8", 0, false, 8 * TicksPerHour},
        LocalCase{"max", "UTC+5", Platform::MaxTicks, false, -5 * TicksPerHour},
        LocalCase{"ny_summer", "America/New_York", Ticks(2024, 7, 1, 12, 0), false, -4 * TicksPerHour},
        LocalCase{"ny_winter", "America/New_York", Ticks(2024, 1, 1, 12, 0), false, -5 * TicksPerHour},
        LocalCase{"ny_repeated_unmarked", "America/New_York", Ticks(2024, 11, 3, 1, 30), false, -5 * TicksPerHour},
        LocalCase{"ny_repeated_marked", "America/New_York", Ticks(2024, 11, 3, 1, 30), true, -4 * TicksPerHour},
        LocalCase{"ny_skipped", "America/New_York", Ticks(2024, 3, 10, 2, 30), false, -5 * TicksPerHour},
        LocalCase{"dublin_summer", "Europe/Dublin", Ticks(2024, 7, 1, 12, 0), false, 1 * TicksPerHour},
        LocalCase{"dublin_repeated_unmarked", "Europe/Dublin", Ticks(2024, 10, 27, 1, 30), false, 0},
        LocalCase{"dublin_repeated_marked", "Europe/Dublin", Ticks(2024, 10, 27, 1, 30), true, 1 * TicksPerHour},
        LocalCase{"dublin_skipped", "Europe/Dublin", Ticks(2024, 3, 31, 1, 30), false, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// What the database reader makes of a UTC instant (local time, marked when it
// is the first of two) must give back the same offset when written: every
// quarter hour across both of a year's transitions.
struct RoundTripCase {
  const char* name;
  const char* tz;
  // Both days are midnights used as UTC instants, each the centre of a window. Their order does
  // not matter, since the test treats them alike.
  int64_t springDay;
  int64_t autumnDay;
};

class LocalRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LocalRoundTrip, OffsetForLocalUndoesOffsetAtUtc) {
  const auto& c = GetParam();
  ScopedZone zone(c.tz);
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  for (const int64_t day : {c.springDay, c.autumnDay}) {
    // The window runs from one day before to one day after, end excluded, which makes 192
    // instants. That is wide enough to hold the change whatever the zone's distance from UTC: Lord
    // Howe's falls on the previous UTC day. A step of 15 minutes still puts two samples into its
    // repeated half hour.
    for (int64_t utc = day - Platform::TicksPerDay; utc < day + Platform::TicksPerDay; utc += 15 * TicksPerMinute) {
      const Platform::UtcOffset at = Platform::OffsetAtUtc(utc);
      const int64_t local = utc + at.OffsetTicks;
      // The mark has to be passed on. Without it, two UTC instants that share one local time could
      // not both get their own offset back.
      EXPECT_EQ(Platform::OffsetForLocal(local, at.AmbiguousDaylight), at.OffsetTicks) << "utc ticks " << utc;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalRoundTrip,
    testing::Values(
        RoundTripCase{"new_york", "America/New_York", Ticks(2024, 3, 10, 0, 0), Ticks(2024, 11, 3, 0, 0)},
        RoundTripCase{"dublin", "Europe/Dublin", Ticks(2024, 3, 31, 0, 0), Ticks(2024, 10, 27, 0, 0)},
        RoundTripCase{"st_johns", "America/St_Johns", Ticks(2024, 3, 10, 0, 0), Ticks(2024, 11, 3, 0, 0)},
        RoundTripCase{"lord_howe_half_hour", "Australia/Lord_Howe", Ticks(2024, 10, 6, 0, 0), Ticks(2024, 4, 7, 0, 0)},
        RoundTripCase{"casablanca_ramadan", "Africa/Casablanca", Ticks(2024, 3, 10, 0, 0), Ticks(2024, 4, 14, 0, 0)}),
    [](const auto& test) { return std::string(test.param.name); });

// The zone rules are loaded once, not on every call: a zone set afterwards
// (with the tzset() call that the C library asks for) must still be the one
// the next offsets come from, in both directions of the conversion.
TEST(ZoneRules, FollowTheZoneSetLast) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so on Windows the code below is compiled but not run.
  GTEST_SKIP() << "The Windows zone rules are the system's zone, which TZ does not change";
#endif
  // In July the three zones have different offsets, 8, -4 and 0 hours, so rules left over from the
  // previous zone would show. The same tick count serves as UTC for one call and as local time for
  // the other.
  const int64_t july = Ticks(2023, 7, 1, 12, 0);
  for (const auto& [tz, hours] : {std::pair{"UTC-8", 8}, std::pair{"America/New_York", -4}, std::pair{"UTC", 0}}) {
    SCOPED_TRACE(tz);
    ScopedZone zone(tz);
    EXPECT_EQ(Platform::OffsetAtUtc(july).OffsetTicks, hours * TicksPerHour);
    EXPECT_EQ(Platform::OffsetForLocal(july, false), hours * TicksPerHour);
  }
}

}  // namespace
