// The date-time converter: its written form, the general parse, and texts
// with a zone designator, which read as local time of the machine.
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "user_locale.h"
#include "support/scoped_env.h"

namespace Ini {
namespace {

// Used for tests that must not depend on the machine's zone. The zone tests use plain TEST and so
// need the separate suite name DateTimeConverterZoned, as GoogleTest does not allow TEST and
// TEST_F in one suite.
class DateTimeConverterLocalized : public TestSupport::LocalizedTest {};

using Platform::CivilTime;
using Platform::Utf16ToUtf8;

const ITypeStringConverter& Converter() { return Configuration::FindTypeStringConverter(Types::DateTime()); }

// The fraction is counted in ticks of 100 nanoseconds, so half a second is 5'000'000. The table
// kZoneRows also calls this while it is being initialized, outside any test.
int64_t Ticks(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t fraction = 0) {
  CivilTime c;
  c.Year = y;
  c.Month = mo;
  c.Day = d;
  c.Hour = h;
  c.Minute = mi;
  c.Second = s;
  c.Fraction = fraction;
  int64_t ticks = 0;
  EXPECT_TRUE(Platform::FromCivil(c, ticks));
  return ticks;
}

MaybeValue Read(std::u16string_view text) { return Converter().TryConvertFromString(text, Types::DateTime()); }

TEST_F(DateTimeConverterLocalized, Writes) {
  struct Row {
    DateTime Value;
    std::u16string Want;
  };
  // Month, day and time parts are padded to two digits and the year to four, as year 999 shows.
  // The fraction is cut, not rounded: 9.5 seconds are written as 09 and MaxTicks as 23:59:59. The
  // kind leaves no trace in the text.
  const Row rows[] = {
      {DateTime(Ticks(2024, 7, 31, 13, 5, 9, 5'000'000), DateTimeKind::Utc), u"07/31/2024 13:05:09"},
      {DateTime(Ticks(2024, 7, 31, 13, 5, 9, 5'000'000), DateTimeKind::Local), u"07/31/2024 13:05:09"},
      {DateTime(Ticks(2024, 7, 31, 13, 5, 9), DateTimeKind::LocalDaylight), u"07/31/2024 13:05:09"},
      {DateTime(), u"01/01/0001 00:00:00"},
      {DateTime(Platform::MaxTicks, DateTimeKind::Unspecified), u"12/31/9999 23:59:59"},
      {DateTime(Ticks(999, 2, 3, 4, 5, 6), DateTimeKind::Unspecified), u"02/03/0999 04:05:06"},
      {DateTime(Ticks(2000, 12, 1, 23, 0, 0), DateTimeKind::Unspecified), u"12/01/2000 23:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Want));
    EXPECT_EQ(Converter().ConvertToString(ToValue(row.Value)), row.Want);
  }
}

struct ReadRow {
  std::u16string Text;
  std::optional<int64_t> Want;  // ticks, kind unspecified
};

TEST_F(DateTimeConverterLocalized, ReadsWithoutZone) {
  // Slashes allow month first or year first, hyphens only year first, and T may separate the time
  // only after a year-first date. White space around a date is ignored, yet a lone space gives
  // none while empty text is tick 0. Twelve o'clock AM is hour 0, and 13:05 PM is refused.
  // Fraction digits past the seventh are cut, so .123456789 becomes 1'234'567. A zone needs a time
  // before it, so "2024-07-31Z" fails. Digits outside ASCII are refused.
  const ReadRow rows[] = {
      {u"", 0},
      {u" ", std::nullopt},
      {u"07/31/2024 13:05:09", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"7/3/2024", Ticks(2024, 7, 3)},
      {u"07/03/2024", Ticks(2024, 7, 3)},
      {u"7/31/2024 13:05", Ticks(2024, 7, 31, 13, 5)},
      {u"7/31/2024 1:05 PM", Ticks(2024, 7, 31, 13, 5)},
      {u"7/31/2024 1:05:09 pm", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"7/31/2024 1:05PM", Ticks(2024, 7, 31, 13, 5)},
      {u"7/31/2024 12:00 AM", Ticks(2024, 7, 31, 0, 0)},
      {u"7/31/2024 12:30 PM", Ticks(2024, 7, 31, 12, 30)},
      {u"7/31/2024 11:59:59 AM", Ticks(2024, 7, 31, 11, 59, 59)},
      {u"2024-07-31", Ticks(2024, 7, 31)},
      {u"2024-7-3", Ticks(2024, 7, 3)},
      {u"2024-07-31T13:05:09", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"2024-07-31 13:05:09", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"2024-07-31T13:05", Ticks(2024, 7, 31, 13, 5)},
      {u"2024-07-31T13:05:09.5", Ticks(2024, 7, 31, 13, 5, 9, 5'000'000)},
      {u"2024-07-31 13:05:09.1234567", Ticks(2024, 7, 31, 13, 5, 9, 1'234'567)},
      {u"2024-07-31 13:05:09.123456789", Ticks(2024, 7, 31, 13, 5, 9, 1'234'567)},
      {u"2024/07/31 13:05:09", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"  2024-07-31  ", Ticks(2024, 7, 31)},
      {u"\t07/31/2024   13:05:09 \r\n", Ticks(2024, 7, 31, 13, 5, 9)},
      {u"02/29/2024", Ticks(2024, 2, 29)},
      {u"01/01/0001 00:00:00", 0},
      {u"12/31/9999 23:59:59", Ticks(9999, 12, 31, 23, 59, 59)},
      {u"soon", std::nullopt},
      {u"02/29/2023", std::nullopt},
      {u"02/30/2024", std::nullopt},
      {u"13/01/2024", std::nullopt},
      {u"2024-13-01", std::nullopt},
      {u"2024-00-10", std::nullopt},
      {u"01/01/0000", std::nullopt},
      {u"07/31/2024 24:00", std::nullopt},
      {u"07/31/2024 13:60", std::nullopt},
      {u"07/31/2024 13:05:60", std::nullopt},
      {u"07/31/2024 13:05 PM", std::nullopt},
      {u"07/31/2024 13", std::nullopt},
      {u"07/31/2024 13:", std::nullopt},
      {u"07/31/2024 13:05:09.", std::nullopt},
      {u"07/31/2024T13:05", std::nullopt},
      {u"2024-07-31T", std::nullopt},
      {u"2024-07-31X13:05", std::nullopt},
      {u"07/31/2024 13:05:09 later", std::nullopt},
      {u"07/31/2024 13:05:09 +", std::nullopt},
      {u"07/31/2024 13:05:09 +15:00", std::nullopt},
      {u"07/31/2024 13:05:09 +02:60", std::nullopt},
      {u"07/31/2024 13:05:09 +123", std::nullopt},
      {u"2024-07-31Z", std::nullopt},
      {u"07-31-2024", std::nullopt},
      {u"2024", std::nullopt},
      {u"13:05", std::nullopt},
      {u"07/31", std::nullopt},
      {u"07/31/24", std::nullopt},
      {u"007/31/2024", std::nullopt},
      {u"07/31/20245", std::nullopt},
      {u"\u0660\u0667/31/2024", std::nullopt},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Text));
    const MaybeValue got = Read(row.Text);
    ASSERT_EQ(got.has_value(), row.Want.has_value());
    // Both sides are empty at this point, so the row has passed and there is nothing to compare.
    if (!got) continue;
    EXPECT_EQ(got->GetType(), Types::DateTime());
    EXPECT_EQ(got->Get<DateTime>().Ticks(), *row.Want);
    // Without a designator the reader does not assume a zone, so neither Utc nor Local may appear
    // here.
    EXPECT_EQ(got->Get<DateTime>().Kind(), DateTimeKind::Unspecified);
  }
}

// The text holds neither fraction nor kind, so both are lost by design and only whole seconds
// return.
TEST_F(DateTimeConverterLocalized, ReadsBackWhatItWritesToTheSecond) {
  const int64_t samples[] = {0,
                             Ticks(2024, 7, 31, 13, 5, 9, 5'000'000),
                             Ticks(1, 12, 31, 23, 59, 59),
                             Ticks(1970, 1, 1),
                             Ticks(2000, 2, 29, 12, 0, 0),
                             Platform::MaxTicks,
                             Ticks(4321, 6, 7, 8, 9, 10, 1)};
  for (int64_t ticks : samples) {
    for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
      const std::u16string text = Converter().ConvertToString(ToValue(DateTime(ticks, kind)));
      SCOPED_TRACE(Utf16ToUtf8(text));
      const MaybeValue back = Read(text);
      ASSERT_TRUE(back.has_value());
      // The remainder is the part below one second. For the second sample it is 5'000'000, which
      // leaves 13:05:09 exactly.
      EXPECT_EQ(back->Get<DateTime>().Ticks(), ticks - ticks % Platform::TicksPerSecond);
      EXPECT_EQ(back->Get<DateTime>().Kind(), DateTimeKind::Unspecified);
    }
  }
}

// ---- Zone designators ----------------------------------------------------------

struct ZoneRow {
  std::u16string Text;
  int64_t Utc;  // the instant the text names
};

// The instant is the written time minus the offset. 13:05:09+02:00 is 11:05:09, and -0530 gives
// 18:35:09. Large offsets cross midnight: 13:05 at +14 falls on 30 July at 23:05, and 13:05:09 at
// -14:00 falls on 1 August at 03:05:09. The last row crosses into the previous year.
const ZoneRow kZoneRows[] = {
    {u"2024-07-31T13:05:09Z", Ticks(2024, 7, 31, 13, 5, 9)},
    {u"2024-07-31T13:05:09z", Ticks(2024, 7, 31, 13, 5, 9)},
    {u"2024-07-31T13:05:09.25Z", Ticks(2024, 7, 31, 13, 5, 9, 2'500'000)},
    {u"2024-07-31T13:05:09+02:00", Ticks(2024, 7, 31, 11, 5, 9)},
    {u"2024-07-31T13:05:09-0530", Ticks(2024, 7, 31, 18, 35, 9)},
    {u"2024-07-31 13:05 +14", Ticks(2024, 7, 30, 23, 5, 0)},
    {u"07/31/2024 13:05:09 -14:00", Ticks(2024, 8, 1, 3, 5, 9)},
    {u"7/31/2024 1:05 PM Z", Ticks(2024, 7, 31, 13, 5, 0)},
    {u"01/15/2024 23:30:00Z", Ticks(2024, 1, 15, 23, 30, 0)},
    {u"2024-01-01T00:30:00+01:00", Ticks(2023, 12, 31, 23, 30, 0)},
};

// Texts with a zone read as the same instant in the machine's local time,
// whatever the zone.
TEST(DateTimeConverterZoned, ZoneDesignatorGivesLocalTimeOfTheMachine) {
  for (const ZoneRow& row : kZoneRows) {
    SCOPED_TRACE(Utf16ToUtf8(row.Text));
    const MaybeValue got = Read(row.Text);
    ASSERT_TRUE(got.has_value());
    // The expected offset is asked for at each row's own instant, since daylight saving can make
    // it differ between the January and July rows.
    const Platform::UtcOffset offset = Platform::OffsetAtUtc(row.Utc);
    const DateTime d = got->Get<DateTime>();
    EXPECT_EQ(d.Ticks(), row.Utc + offset.OffsetTicks);
    // In the repeated hour two instants share the same local ticks, so the kind is what keeps them
    // apart.
    EXPECT_EQ(d.Kind(), offset.AmbiguousDaylight ? DateTimeKind::LocalDaylight : DateTimeKind::Local);
  }
}

// Literal local times are expected here, so an error in OffsetAtUtc, which the test above would
// share, can still be noticed.
TEST(DateTimeConverterZoned, KnownZones) {
  struct Row {
    // In POSIX notation the sign is reversed: "UTC-8" lies eight hours ahead of UTC, so 13:05:09Z
    // reads as 21:05:09.
    const char* Zone;
    std::u16string Text;
    int64_t Local;
    DateTimeKind Kind;
  };
  // New York is four hours behind in July and five in January, giving 09:05:09 and 08:05:09. In
  // the Kolkata row, midnight at -01:00 is 01:00 UTC, and adding 5:30 gives 06:30.
  const Row rows[] = {
      {"UTC-8", u"2024-07-31T13:05:09Z", Ticks(2024, 7, 31, 21, 5, 9), DateTimeKind::Local},
      {"UTC", u"2024-07-31T13:05:09+02:00", Ticks(2024, 7, 31, 11, 5, 9), DateTimeKind::Local},
      {"America/New_York", u"2024-07-31T13:05:09Z", Ticks(2024, 7, 31, 9, 5, 9), DateTimeKind::Local},
      {"America/New_York", u"2024-01-31T13:05:09Z", Ticks(2024, 1, 31, 8, 5, 9), DateTimeKind::Local},
      // 01:30 happens twice on 3 November 2024 in New York: first in
      // daylight time, then in standard time.
      {"America/New_York", u"2024-11-03T05:30:00Z", Ticks(2024, 11, 3, 1, 30, 0), DateTimeKind::LocalDaylight},
      {"America/New_York", u"2024-11-03T06:30:00Z", Ticks(2024, 11, 3, 1, 30, 0), DateTimeKind::Local},
      {"Asia/Kolkata", u"2024-07-31T00:00:00-01:00", Ticks(2024, 7, 31, 6, 30, 0), DateTimeKind::Local},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.Zone) + " " + Utf16ToUtf8(row.Text));
    // Declared inside the loop, so each row has its own zone object, gone before the next row
    // begins.
    TestSupport::ScopedZone zone(row.Zone);
    if (!zone.Applies()) continue;  // Windows: only rows for the process's own zone
    const MaybeValue got = Read(row.Text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Get<DateTime>().Ticks(), row.Local);
    EXPECT_EQ(got->Get<DateTime>().Kind(), row.Kind);
  }
}

TEST(DateTimeConverterZoned, InstantsOutsideTheRangeAreRejected) {
  TestSupport::ScopedZone zone("UTC");
  QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone);
  // Half past midnight at +01:00 is 30 minutes before tick 0. The next line is its counterpart, as
  // 23:30 at -01:00 falls in year 10000.
  EXPECT_FALSE(Read(u"0001-01-01T00:30:00+01:00").has_value());
  EXPECT_FALSE(Read(u"9999-12-31T23:30:00-01:00").has_value());
  {
    // In range as UTC, out of range as local time.
    TestSupport::ScopedZone east("UTC-3");
    // This zone is three hours ahead, so 23:00Z would be 02:00 on the first day of year 10000. The
    // range is therefore checked again after the shift to local time.
    if (east.Applies()) {
      EXPECT_FALSE(Read(u"9999-12-31T23:00:00Z").has_value());
    }
  }
  {
    // Three hours behind UTC, so 01:00Z would be 22:00 on the day before the calendar starts.
    TestSupport::ScopedZone west("UTC+3");
    if (west.Applies()) {
      EXPECT_FALSE(Read(u"0001-01-01T01:00:00Z").has_value());
    }
  }
  // Tick 0 itself is valid. This relies on the UTC zone being in force again once the inner blocks
  // have ended; in a zone behind UTC the same text would be out of range.
  ASSERT_TRUE(Read(u"0001-01-01T00:00:00Z").has_value());
  EXPECT_EQ(Read(u"0001-01-01T00:00:00Z")->Get<DateTime>().Ticks(), 0);
}

}  // namespace
}  // namespace Ini
