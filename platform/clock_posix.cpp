// Clock and zone rules from the C library: TZ, localtime_r and tm_gmtoff.
// time_t is 64 bits here, so every date from year 1 to 9999 is covered.
#include <langinfo.h>
#include <time.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Platform {
namespace {

constexpr int64_t kUnixEpochSeconds = UnixEpochTicks / TicksPerSecond;
// No zone has put its clocks back by more than this at once.
constexpr int64_t kMaxDaylightDeltaSeconds = 3 * 3600;

struct ZoneState {
  int64_t OffsetSeconds;
  bool Daylight;
};

ZoneState ZoneAt(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr) return {0, false};
  return {static_cast<int64_t>(tm.tm_gmtoff), tm.tm_isdst > 0};
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

TimeOfDay LocalTimeOfDay() {
  tzset();
  const time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::u16string CultureTimeSeparator() {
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
  return Utf8ToUtf16(std::string_view(hour, static_cast<size_t>(minute - hour)));
}

UtcOffset OffsetAtUtc(int64_t utcTicks) {
  tzset();
  const int64_t u = FloorDiv(utcTicks, TicksPerSecond) - kUnixEpochSeconds;
  const ZoneState here = ZoneAt(u);
  UtcOffset result{here.OffsetSeconds * TicksPerSecond, false};
  if (!here.Daylight) return result;
  // Daylight time: is a transition that puts the clocks back close enough
  // ahead that this local time will be shown again after it?
  const ZoneState ahead = ZoneAt(u + kMaxDaylightDeltaSeconds);
  if (ahead.OffsetSeconds >= here.OffsetSeconds) return result;
  int64_t lo = u, hi = u + kMaxDaylightDeltaSeconds;  // offset changes in (lo, hi]
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (ZoneAt(mid).OffsetSeconds == here.OffsetSeconds) lo = mid; else hi = mid;
  }
  const int64_t delta = here.OffsetSeconds - ZoneAt(hi).OffsetSeconds;
  result.AmbiguousDaylight = delta > 0 && u >= hi - delta;
  return result;
}

int64_t OffsetForLocal(int64_t localTicks, bool daylightOccurrence) {
  tzset();
  const int64_t s = FloorDiv(localTicks, TicksPerSecond) - kUnixEpochSeconds;
  // The offsets in force a day before and a day after; a local time can only
  // be read with one of them.
  const ZoneState before = ZoneAt(s - 86400);
  const ZoneState after = ZoneAt(s + 86400);
  const ZoneState atBefore = ZoneAt(s - before.OffsetSeconds);
  const ZoneState atAfter = ZoneAt(s - after.OffsetSeconds);
  const bool validBefore = atBefore.OffsetSeconds == before.OffsetSeconds;
  const bool validAfter = atAfter.OffsetSeconds == after.OffsetSeconds;
  int64_t offset;
  if (before.OffsetSeconds == after.OffsetSeconds) {
    offset = validBefore ? before.OffsetSeconds : atBefore.OffsetSeconds;
  } else if (validBefore && validAfter) {
    // A repeated interval: the daylight occurrence only when marked.
    const ZoneState& daylight = atBefore.Daylight ? atBefore : atAfter;
    const ZoneState& standard = atBefore.Daylight ? atAfter : atBefore;
    offset = daylightOccurrence ? daylight.OffsetSeconds : standard.OffsetSeconds;
  } else if (validBefore) {
    offset = before.OffsetSeconds;
  } else if (validAfter) {
    offset = after.OffsetSeconds;
  } else {
    // A skipped interval: the standard offset.
    offset = !before.Daylight ? before.OffsetSeconds : after.OffsetSeconds;
  }
  return offset * TicksPerSecond;
}

}  // namespace Platform
