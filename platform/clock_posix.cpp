// Clock and zone rules from the C library: TZ, localtime_r and tm_gmtoff.
// time_t is 64 bits here, so every date from year 1 to 9999 is covered.
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Platform {
namespace {

constexpr int64_t kUnixEpochSeconds = UnixEpochTicks / TicksPerSecond;
// No zone has put its clocks back by more than this at once.
constexpr int64_t kMaxDaylightDeltaSeconds = 3 * 3600;

// The zone's offset from UTC in seconds at a Unix instant.
int64_t ZoneAt(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return static_cast<int64_t>(tm.tm_gmtoff);
}

// Loads the zone rules on first use. Without TZ, every tzset() call looks at
// /etc/localtime again (a stat call), which costs far more than the offset
// itself when each record of a database or of an upload, or each status
// line, asks for one. The rules of the run are those in force when it first
// asks; whoever changes TZ within the process calls tzset() again itself, as
// the C library requires.
void LoadZoneRules() {
  static const bool loaded = (tzset(), true);
  (void)loaded;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

TimeOfDay LocalTimeOfDay() {
  LoadZoneRules();
  const time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The separator as the time format of the current LC_TIME locale has it.
std::u16string SeparatorOfLocale() {
  const char* format = nl_langinfo(T_FMT);
  if (format == nullptr) return u":";
  // The separator is whatever stands between the hour and the minute fields.
  const char* hour = nullptr;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] != '\0') {
      const char c = p[1];
      if (c == 'T' || c == 'R') return u":";
      if (c == 'H' || c == 'I' || c == 'k' || c == 'l') {
        hour = p + 2;
        break;
      }
      ++p;
    }
  }
  if (hour == nullptr) return u":";
  const char* minute = std::strstr(hour, "%M");
  if (minute == nullptr || minute == hour) return u":";
  const std::string_view separator(hour, static_cast<size_t>(minute - hour));
  // A separator stands between the minutes and the seconds as well. Where
  // other text stands there, the format spells the time out with units
  // ("%H时%M分%S秒") and has no separator of its own.
  const char* afterMinute = minute + 2;
  const char* second = std::strstr(afterMinute, "%S");
  if (second != nullptr && std::string_view(afterMinute, static_cast<size_t>(second - afterMinute)) != separator) {
    return u":";
  }
  return Utf8ToUtf16(separator);
}

std::u16string CultureTimeSeparator() {
  // Every status line asks; the format is read again only when the program
  // has chosen another locale since, which the locale's name tells.
  static std::string locale;
  static std::u16string separator;
  const char* current = setlocale(LC_TIME, nullptr);
  const std::string_view name = current ? current : "";
  if (separator.empty() || name != locale) {
    separator = SeparatorOfLocale();
    locale = name;
  }
  return separator;
}

CultureSigns CultureNumberSigns() {
  const lconv* conventions = localeconv();
  if (conventions == nullptr) return {};
  const auto text = [](const char* bytes) { return bytes == nullptr ? std::u16string() : Utf8ToUtf16(bytes); };
  return {text(conventions->negative_sign), text(conventions->positive_sign)};
}

UtcOffset OffsetAtUtc(int64_t utcTicks) {
  LoadZoneRules();
  const int64_t u = FloorDiv(utcTicks, TicksPerSecond) - kUnixEpochSeconds;
  const int64_t here = ZoneAt(u);
  UtcOffset result{here * TicksPerSecond, false};
  // Is a transition that puts the clocks back close enough ahead that this
  // local time will be shown again after it? The zone's daylight flag is not
  // asked: zones kept with a negative daylight saving (Europe/Dublin's winter
  // time) flag the later occurrence, yet the earlier one is their summer time.
  const int64_t ahead = ZoneAt(u + kMaxDaylightDeltaSeconds);
  if (ahead >= here) return result;
  int64_t lo = u, hi = u + kMaxDaylightDeltaSeconds;  // offset changes in (lo, hi]
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (ZoneAt(mid) == here) lo = mid;
    else hi = mid;
  }
  const int64_t delta = here - ZoneAt(hi);
  result.AmbiguousDaylight = delta > 0 && u >= hi - delta;
  return result;
}

int64_t OffsetForLocal(int64_t localTicks, bool daylightOccurrence) {
  LoadZoneRules();
  const int64_t s = FloorDiv(localTicks, TicksPerSecond) - kUnixEpochSeconds;
  // The offsets in force a day before and a day after; a local time can only
  // be read with one of them.
  const int64_t before = ZoneAt(s - 86400);
  const int64_t after = ZoneAt(s + 86400);
  const int64_t atBefore = ZoneAt(s - before);
  // Nearly always no change lies within the two days: the same instant then,
  // and the zone rules are costly to ask under a named zone.
  const int64_t atAfter = after == before ? atBefore : ZoneAt(s - after);
  const bool validBefore = atBefore == before;
  const bool validAfter = atAfter == after;
  int64_t offset;
  if (before == after) {
    offset = validBefore ? before : atBefore;
  } else if (validBefore && validAfter) {
    // A repeated interval. Its first occurrence, before the clocks went back,
    // has the larger offset: that is the daylight one, taken only when marked.
    offset = daylightOccurrence ? std::max(before, after) : std::min(before, after);
  } else if (validBefore) {
    offset = before;
  } else if (validAfter) {
    offset = after;
  } else {
    // A skipped interval: the offset in force before the clocks went forward,
    // which is the standard one.
    offset = before;
  }
  return offset * TicksPerSecond;
}

}  // namespace Platform
