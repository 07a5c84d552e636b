// Clock and zone rules from the Windows time-zone API. Each year has its own
// rules (GetTimeZoneInformationForYear knows the zone's history where the
// registry holds one): a standard offset, a daylight offset and the two
// transition dates, each given as a wall-clock time of the offset in force
// before it. Everything below is computed from those rules, so a date of any
// year from 1 to 9999 has an answer; years before 1601, which the API does
// not take, use the rules of 1601.
#include <windows.h>

#include <string>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Platform {
namespace {

struct YearRules {
  int64_t Standard = 0;   // ticks added to UTC for standard time
  int64_t Daylight = 0;   // ticks added to UTC for daylight time
  bool HasDaylight = false;
  int64_t StartLocal = 0;  // daylight starts: wall clock of standard time
  int64_t EndLocal = 0;    // daylight ends: wall clock of daylight time
};

int YearOf(int64_t ticks) {
  if (ticks < 0) return 1;
  if (ticks > MaxTicks) return 9999;
  return ToCivil(ticks).Year;
}

// 0001-01-01 was a Monday; 0 is Sunday as in SYSTEMTIME.
int DayOfWeek(int64_t ticks) { return static_cast<int>((ticks / TicksPerDay + 1) % 7); }

// The moment a transition rule names in the given year, as local ticks. A
// rule with a year is a fixed date; without one it is "the n-th (5 = last)
// given weekday of the month".
int64_t TransitionTicks(const SYSTEMTIME& rule, int year) {
  int day = rule.wDay;
  if (rule.wYear == 0) {
    int64_t first = 0;
    FromCivil({year, rule.wMonth, 1, 0, 0, 0, 0}, first);
    const int firstWeekday = DayOfWeek(first);
    day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7 + (rule.wDay - 1) * 7;
    const int last = DaysInMonth(year, rule.wMonth);
    while (day > last) day -= 7;
  } else if (day > DaysInMonth(year, rule.wMonth)) {
    day = DaysInMonth(year, rule.wMonth);
  }
  int64_t ticks = 0;
  FromCivil({year, rule.wMonth, day, 0, 0, 0, 0}, ticks);
  return ticks + rule.wHour * TicksPerHour + rule.wMinute * TicksPerMinute + rule.wSecond * TicksPerSecond +
         rule.wMilliseconds * (TicksPerSecond / 1000);
}

YearRules RulesFor(int year) {
  // One run reads dates of few years, mostly the same one again and again.
  thread_local int cachedYear = 0;
  thread_local YearRules cached;
  if (year == cachedYear) return cached;

  YearRules rules;
  TIME_ZONE_INFORMATION tz{};
  const USHORT asked = static_cast<USHORT>(year < 1601 ? 1601 : year);
  if (!GetTimeZoneInformationForYear(asked, nullptr, &tz)) {
    // Without rules for the year, the rules in force now.
    if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_INVALID) tz = TIME_ZONE_INFORMATION{};
  }
  rules.Standard = -static_cast<int64_t>(tz.Bias + tz.StandardBias) * TicksPerMinute;
  rules.Daylight = -static_cast<int64_t>(tz.Bias + tz.DaylightBias) * TicksPerMinute;
  rules.HasDaylight = tz.StandardDate.wMonth >= 1 && tz.StandardDate.wMonth <= 12 &&
                      tz.DaylightDate.wMonth >= 1 && tz.DaylightDate.wMonth <= 12 &&
                      rules.Daylight != rules.Standard;
  if (rules.HasDaylight) {
    rules.StartLocal = TransitionTicks(tz.DaylightDate, year);
    rules.EndLocal = TransitionTicks(tz.StandardDate, year);
  }
  cachedYear = year;
  cached = rules;
  return rules;
}

// Whether t lies in [start, end) of a year, where daylight time may also
// run across the new year (southern hemisphere: start after end).
bool InDaylightSpan(int64_t t, int64_t start, int64_t end) {
  return start < end ? (t >= start && t < end) : (t >= start || t < end);
}

struct ZoneState {
  int64_t Offset;
  bool Daylight;
};

ZoneState ZoneAt(int64_t utc) {
  const YearRules first = RulesFor(YearOf(utc));
  // The rules of the local year, which can differ from the UTC year for a
  // few hours around the new year.
  const YearRules rules = RulesFor(YearOf(utc + first.Standard));
  if (!rules.HasDaylight) return {rules.Standard, false};
  const int64_t startUtc = rules.StartLocal - rules.Standard;
  const int64_t endUtc = rules.EndLocal - rules.Daylight;
  if (InDaylightSpan(utc, startUtc, endUtc)) return {rules.Daylight, true};
  return {rules.Standard, false};
}

// The text of a time format ("HH:mm:ss", "H.mm.ss", "tt hh'h'mm") that stands
// between the hour and the minutes, its quotes removed; empty when there is
// no such text.
std::u16string SeparatorOf(std::u16string_view format) {
  size_t i = 0;
  bool quoted = false;
  while (i < format.size()) {
    const char16_t c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && (c == u'H' || c == u'h')) break;
    ++i;
  }
  if (i == format.size()) return {};
  while (i < format.size() && (format[i] == u'H' || format[i] == u'h')) ++i;
  std::u16string separator;
  quoted = false;
  for (; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && c == u'm') return separator;
    separator.push_back(c);
  }
  return {};
}

std::u16string LocaleText(LCTYPE what) {
  wchar_t buffer[128];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buffer, 128);
  if (n <= 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n - 1));
}

}  // namespace

TimeOfDay LocalTimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond};
}

std::u16string CultureTimeSeparator() {
  // The user's long time format decides, as the user set it in the regional
  // settings; the separator setting of its own is only the fallback.
  std::u16string separator = SeparatorOf(LocaleText(LOCALE_STIMEFORMAT));
  if (separator.empty()) separator = LocaleText(LOCALE_STIME);
  if (separator.empty()) separator.push_back(u':');
  return separator;
}

UtcOffset OffsetAtUtc(int64_t utcTicks) {
  const ZoneState here = ZoneAt(utcTicks);
  UtcOffset result{here.Offset, false};
  if (!here.Daylight) return result;
  // In daylight time: the clocks go back at the end of this daylight span;
  // the last (daylight - standard) before it are shown again afterwards.
  const YearRules rules = RulesFor(YearOf(utcTicks + here.Offset));
  const int64_t endUtc = rules.EndLocal - rules.Daylight;
  if (utcTicks >= endUtc) return result;  // the span runs on into next year
  const ZoneState after = ZoneAt(endUtc);
  const int64_t delta = here.Offset - after.Offset;
  result.AmbiguousDaylight = delta > 0 && utcTicks >= endUtc - delta;
  return result;
}

int64_t OffsetForLocal(int64_t localTicks, bool daylightOccurrence) {
  const YearRules rules = RulesFor(YearOf(localTicks));
  if (!rules.HasDaylight) return rules.Standard;
  const int64_t delta = rules.Daylight - rules.Standard;
  const int64_t start = rules.StartLocal;
  const int64_t end = rules.EndLocal;
  if (delta > 0) {
    // Clocks forward at the start: [start, start + delta) never shows.
    if (localTicks >= start && localTicks < start + delta) return rules.Standard;
    // Clocks back at the end: [end - delta, end) shows twice.
    if (localTicks >= end - delta && localTicks < end) return daylightOccurrence ? rules.Daylight : rules.Standard;
  } else {
    // A daylight time behind standard time: the repeat comes at the start,
    // the gap at the end.
    if (localTicks >= start + delta && localTicks < start) {
      return daylightOccurrence ? rules.Daylight : rules.Standard;
    }
    if (localTicks >= end && localTicks < end - delta) return rules.Standard;
  }
  return InDaylightSpan(localTicks, start, end) ? rules.Daylight : rules.Standard;
}

}  // namespace Platform
