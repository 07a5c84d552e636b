/*
 * Checks that tick counts and civil date fields convert into each other both ways, that impossible
 * fields are refused, and that a kind can share one 64-bit value with the ticks. Every row of the
 * table runs in both directions against fixed numbers, so two conversions that are wrong in
 * matching ways still fail. A tick is 100 nanoseconds, counted from the start of year 1.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

namespace {

using Platform::CivilTime;

struct CivilCase {
  const char* name;
  int64_t ticks;
  CivilTime civil;
};

class CivilRoundTrip : public testing::TestWithParam<CivilCase> {};

TEST_P(CivilRoundTrip, TicksAndFieldsAgree) {
  const auto& c = GetParam();
  const CivilTime got = Platform::ToCivil(c.ticks);
  EXPECT_EQ(got.Year, c.civil.Year);
  EXPECT_EQ(got.Month, c.civil.Month);
  EXPECT_EQ(got.Day, c.civil.Day);
  EXPECT_EQ(got.Hour, c.civil.Hour);
  EXPECT_EQ(got.Minute, c.civil.Minute);
  EXPECT_EQ(got.Second, c.civil.Second);
  EXPECT_EQ(got.Fraction, c.civil.Fraction);
  // Starts at a value no row expects, so a conversion that returns true without storing a result
  // fails even for "zero".
  int64_t back = -1;
  ASSERT_TRUE(Platform::FromCivil(c.civil, back));
  EXPECT_EQ(back, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CivilRoundTrip,
    testing::Values(CivilCase{"zero", 0, {1, 1, 1, 0, 0, 0, 0}},
                    CivilCase{"max", Platform::MaxTicks, {9999, 12, 31, 23, 59, 59, 9999999}},
                    CivilCase{"unix_epoch", Platform::UnixEpochTicks, {1970, 1, 1, 0, 0, 0, 0}},
                    CivilCase{"leap_day_2000", 630873792000000000, {2000, 2, 29, 0, 0, 0, 0}},
                    CivilCase{"end_of_1600", 504911232000000000 - 10000, {1600, 12, 31, 23, 59, 59, 9990000}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CivilRejects, OutOfRangeFields) {
  int64_t t = 0;
  // 1900 divides by 100 but not by 400, so it has no 29 February.
  EXPECT_FALSE(Platform::FromCivil({1900, 2, 29, 0, 0, 0, 0}, t));
  EXPECT_FALSE(Platform::FromCivil({0, 1, 1, 0, 0, 0, 0}, t));
  EXPECT_FALSE(Platform::FromCivil({10000, 1, 1, 0, 0, 0, 0}, t));
  EXPECT_FALSE(Platform::FromCivil({2024, 13, 1, 0, 0, 0, 0}, t));
  EXPECT_FALSE(Platform::FromCivil({2024, 1, 1, 24, 0, 0, 0}, t));
}

TEST(DateTimeValue, KindLivesInTopTwoBits) {
  const Platform::DateTime d(Platform::MaxTicks, Platform::DateTimeKind::LocalDaylight);
  EXPECT_EQ(d.Ticks(), Platform::MaxTicks);
  EXPECT_EQ(d.Kind(), Platform::DateTimeKind::LocalDaylight);
  EXPECT_EQ(d.Raw() >> 62, 3u);
}

}  // namespace
