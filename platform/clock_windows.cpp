// Clock and zone rules from the Windows time-zone API. Each year has its own
// rules (GetTimeZoneInformationForYear knows the zone's history where the
// registry holds one): a standard offset, a daylight offset and the two
// transition dates, each given as a wall-clock time of the offset in force
// before it. Everything below is computed from those rules, so a date of any
// year from 1 to 9999 has an answer; years before 1601, which the API does
// not take, use the rules of 1601.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Platform {
namespace {

struct YearRules {
  int64_t Standard = 0;  // ticks added to UTC for standard time
  int64_t Daylight = 0;  // ticks added to UTC for daylight time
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
    const int weekday = rule.wDayOfWeek % 7;
    const int week = rule.wDay < 1 ? 1 : (rule.wDay > 5 ? 5 : rule.wDay);
    day = 1 + (weekday - firstWeekday + 7) % 7 + (week - 1) * 7;
    const int last = DaysInMonth(year, rule.wMonth);
    while (day > last) day -= 7;
  } else if (day < 1 || day > DaysInMonth(year, rule.wMonth)) {
    day = day < 1 ? 1 : DaysInMonth(year, rule.wMonth);
  }
  int64_t ticks = 0;
  FromCivil({year, rule.wMonth, day, 0, 0, 0, 0}, ticks);
  return ticks + rule.wHour * TicksPerHour + rule.wMinute * TicksPerMinute + rule.wSecond * TicksPerSecond +
         rule.wMilliseconds * (TicksPerSecond / 1000);
}

YearRules RulesFor(int year) {
  // A run reads dates of few years, again and again; the registry is asked
  // once per year. The zone is taken as it is when the year is first asked.
  thread_local std::map<int, YearRules> cache;
  if (const auto found = cache.find(year); found != cache.end()) return found->second;
  if (cache.size() > 256) cache.clear();

  YearRules rules;
  TIME_ZONE_INFORMATION tz{};
  const USHORT asked = static_cast<USHORT>(year < 1601 ? 1601 : year);
  if (!GetTimeZoneInformationForYear(asked, nullptr, &tz)) {
    // Without rules for the year, the rules in force now.
    if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_INVALID) tz = TIME_ZONE_INFORMATION{};
  }
  rules.Standard = -static_cast<int64_t>(tz.Bias + tz.StandardBias) * TicksPerMinute;
  rules.Daylight = -static_cast<int64_t>(tz.Bias + tz.DaylightBias) * TicksPerMinute;
  rules.HasDaylight = tz.StandardDate.wMonth >= 1 && tz.StandardDate.wMonth <= 12 && tz.DaylightDate.wMonth >= 1 &&
                      tz.DaylightDate.wMonth <= 12 && rules.Daylight != rules.Standard;
  if (rules.HasDaylight) {
    rules.StartLocal = TransitionTicks(tz.DaylightDate, year);
    rules.EndLocal = TransitionTicks(tz.StandardDate, year);
  }
  cache.emplace(year, rules);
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

// A change of the offset: at the UTC instant Utc the offset goes from Before
// to After.
struct Transition {
  int64_t Utc;
  int64_t Before;
  int64_t After;
};

// The year's real changes of offset: the start and the end of daylight time,
// each kept only where the offset does change there (a year that stays in
// daylight time is written in the rules as a span from its first to its last
// moment, which changes nothing at the new year).
std::vector<Transition> TransitionsOf(int year) {
  std::vector<Transition> out;
  if (year < 1 || year > 9999) return out;
  const YearRules rules = RulesFor(year);
  if (!rules.HasDaylight) return out;
  const Transition candidates[] = {
      {rules.StartLocal - rules.Standard, rules.Standard, rules.Daylight},
      {rules.EndLocal - rules.Daylight, rules.Daylight, rules.Standard},
  };
  for (const Transition& t : candidates) {
    if (ZoneAt(t.Utc - 1).Offset == t.Before && ZoneAt(t.Utc).Offset == t.After) out.push_back(t);
  }
  return out;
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
  // Every status line asks; the user's settings are read once per process.
  // The user's long time format decides, as the user set it in the regional
  // settings; the separator setting of its own is only the fallback.
  static const std::u16string separator = [] {
    std::u16string found = SeparatorOf(LocaleText(LOCALE_STIMEFORMAT));
    if (found.empty()) found = LocaleText(LOCALE_STIME);
    if (found.empty()) found.push_back(u':');
    return found;
  }();
  return separator;
}

CultureSigns CultureNumberSigns() { return {LocaleText(LOCALE_SNEGATIVESIGN), LocaleText(LOCALE_SPOSITIVESIGN)}; }

UtcOffset OffsetAtUtc(int64_t utcTicks) {
  const ZoneState here = ZoneAt(utcTicks);
  UtcOffset result{here.Offset, false};
  // Is a transition that puts the clocks back close enough ahead that this
  // local time will be shown again after it? That is the first occurrence
  // of a repeated interval, whichever of the two offsets the zone calls
  // daylight time.
  const int year = YearOf(utcTicks + here.Offset);
  for (int y = year; y <= year + 1; ++y) {
    for (const Transition& t : TransitionsOf(y)) {
      if (t.Before > t.After && utcTicks < t.Utc && utcTicks >= t.Utc - (t.Before - t.After)) {
        result.AmbiguousDaylight = true;
      }
    }
  }
  return result;
}

int64_t OffsetForLocal(int64_t localTicks, bool daylightOccurrence) {
  const int year = YearOf(localTicks);
  for (int y = year - 1; y <= year + 1; ++y) {
    for (const Transition& t : TransitionsOf(y)) {
      const int64_t wallBefore = t.Utc + t.Before;  // the clock reading that the change replaces
      const int64_t wallAfter = t.Utc + t.After;    // and the reading it jumps to
      if (t.Before > t.After && localTicks >= wallAfter && localTicks < wallBefore) {
        // Shown twice: the first time (the larger offset) only when marked.
        return daylightOccurrence ? t.Before : t.After;
      }
      if (t.Before < t.After && localTicks >= wallBefore && localTicks < wallAfter) {
        // Never shown: the offset in force before the clocks went forward.
        return t.Before;
      }
    }
  }
  // Elsewhere exactly one of the year's two offsets reads the time back.
  const YearRules rules = RulesFor(year);
  if (ZoneAt(localTicks - rules.Standard).Offset == rules.Standard) return rules.Standard;
  if (rules.HasDaylight && ZoneAt(localTicks - rules.Daylight).Offset == rules.Daylight) return rules.Daylight;
  return rules.Standard;
}

}  // namespace Platform
