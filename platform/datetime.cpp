#include "platform/datetime.h"

namespace Platform {
namespace {

constexpr int kCumulativeDays[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                        {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Year 5 gives 4 * 365 + 1 = 1461.
int64_t DaysBeforeYear(int year) {
  const int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int year, int month) {
  const int leap = IsLeapYear(year) ? 1 : 0;
  return kCumulativeDays[leap][month] - kCumulativeDays[leap][month - 1];
}

CivilTime ToCivil(int64_t ticks) {
  CivilTime c;
  int64_t days = ticks / TicksPerDay;
  int64_t rest = ticks % TicksPerDay;
  // Cycles of 400, 100, 4 and 1 years, as the Gregorian rules repeat.
  const int64_t n400 = days / 146097;
  days %= 146097;
  int64_t n100 = days / 36524;
  // The last day of a 400-year cycle, day 146096, divides to 4 and would land in the next cycle;
  // capped at 3, it becomes 31 December 400.
  if (n100 == 4) n100 = 3;
  days -= n100 * 36524;
  const int64_t n4 = days / 1461;
  days %= 1461;
  int64_t n1 = days / 365;
  // Likewise day 1460 is 31 December of year 4, not a day of year 5.
  if (n1 == 4) n1 = 3;
  days -= n1 * 365;
  c.Year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  const int leap = IsLeapYear(c.Year) ? 1 : 0;
  int month = 1;
  while (days >= kCumulativeDays[leap][month]) ++month;
  c.Month = month;
  c.Day = static_cast<int>(days - kCumulativeDays[leap][month - 1]) + 1;
  c.Hour = static_cast<int>(rest / TicksPerHour);
  rest %= TicksPerHour;
  c.Minute = static_cast<int>(rest / TicksPerMinute);
  rest %= TicksPerMinute;
  c.Second = static_cast<int>(rest / TicksPerSecond);
  c.Fraction = rest % TicksPerSecond;
  return c;
}

bool FromCivil(const CivilTime& c, int64_t& ticks) {
  if (c.Year < 1 || c.Year > 9999 || c.Month < 1 || c.Month > 12) return false;
  if (c.Day < 1 || c.Day > DaysInMonth(c.Year, c.Month)) return false;
  if (c.Hour < 0 || c.Hour > 23 || c.Minute < 0 || c.Minute > 59 || c.Second < 0 || c.Second > 59) return false;
  if (c.Fraction < 0 || c.Fraction >= TicksPerSecond) return false;
  const int leap = IsLeapYear(c.Year) ? 1 : 0;
  const int64_t days = DaysBeforeYear(c.Year) + kCumulativeDays[leap][c.Month - 1] + (c.Day - 1);
  ticks =
      days * TicksPerDay + c.Hour * TicksPerHour + c.Minute * TicksPerMinute + c.Second * TicksPerSecond + c.Fraction;
  return true;
}

}  // namespace Platform
