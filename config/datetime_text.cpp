// Date-time texts of the converters: the culture's general form, and the
// general date-time parse.
#include <cstdint>
#include <optional>
#include <string>

#include "config/number_text.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Ini::Detail {
namespace {

// Pads with leading zeros but never cuts: 7 with two digits gives "07", 2024 with two gives
// "2024". The value must not be negative, because zeros would land before the minus sign.
void AppendNumber(std::u16string& out, int64_t value, size_t minDigits) {
  std::string digits = std::to_string(value);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  for (char c : digits) out.push_back(static_cast<char16_t>(c));
}

// Writes a date-time by a custom pattern of the culture (the letters d, M,
// y, H, h, m, s, f, t; "/" and ":" for the culture's separators; quoted and
// backslash-escaped literals).
void AppendPattern(std::u16string& out, std::u16string_view pattern, const Platform::CivilTime& c, int dayOfWeek,
                   const DateTimeFormatInfo& format) {
  // A run of one repeated character is one field, and its length picks the form. Most cases fall
  // through to the step over the run at the bottom; quotes and backslashes move i themselves and
  // continue.
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t ch = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
    switch (ch) {
      case u'd':
        // One or two letters write the day of the month, three the short weekday name, four or
        // more the full one.
        if (run <= 2) AppendNumber(out, c.Day, run);
        else
          out += run == 3 ? format.AbbreviatedDayNames[static_cast<size_t>(dayOfWeek)]
                          : format.DayNames[static_cast<size_t>(dayOfWeek)];
        break;
      case u'M':
        if (run <= 2) AppendNumber(out, c.Month, run);
        else
          out += run == 3 ? format.AbbreviatedMonthNames[static_cast<size_t>(c.Month - 1)]
                          : format.MonthNames[static_cast<size_t>(c.Month - 1)];
        break;
      case u'y':
        // Up to two letters keep the last two digits of the year, so 2005 gives "05" with "yy";
        // longer runs write the full year, padded.
        if (run <= 2) AppendNumber(out, c.Year % 100, run);
        else AppendNumber(out, c.Year, run);
        break;
      case u'H': AppendNumber(out, c.Hour, std::min<size_t>(run, 2)); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case u'h': AppendNumber(out, c.Hour % 12 == 0 ? 12 : c.Hour % 12, std::min<size_t>(run, 2)); break;
      case u'm': AppendNumber(out, c.Minute, std::min<size_t>(run, 2)); break;
      case u's': AppendNumber(out, c.Second, std::min<size_t>(run, 2)); break;
      case u'f': {
        const size_t n = std::min<size_t>(run, 7);
        int64_t f = c.Fraction;
        // Fraction counts ticks, seven digits to the second. Each division drops one digit without
        // rounding, so 1234567 with "fff" becomes 123; the padding below then restores leading
        // zeros, as in 50000 giving "005".
        for (size_t k = n; k < 7; ++k) f /= 10;
        AppendNumber(out, f, n);
        break;
      }
      case u't': {
        const std::u16string& designator = c.Hour < 12 ? format.AMDesignator : format.PMDesignator;
        out += run == 1 ? designator.substr(0, 1) : designator;
        break;
      }
      case u'/':
        for (size_t k = 0; k < run; ++k) out += format.DateSeparator;
        break;
      case u':':
        for (size_t k = 0; k < run; ++k) out += format.TimeSeparator;
        break;
      case u'\'':
      case u'"': {
        // The search starts right after this quote, not after the run, so two adjacent quotes form
        // an empty literal. A literal without a closing quote extends to the end of the pattern.
        const size_t close = pattern.find(ch, i + 1);
        const size_t end = close == std::u16string_view::npos ? pattern.size() : close;
        out += pattern.substr(i + 1, end - i - 1);
        i = close == std::u16string_view::npos ? pattern.size() : close + 1;
        continue;
      }
      case u'\\':
        if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
        // Steps over the backslash and its character, whatever the run length was. After a final
        // backslash i ends up past the size, which still stops the loop.
        i += 2;
        continue;
      default: out.append(run, ch); break;
    }
    i += run;
  }
}

// ---- Reading ----------------------------------------------------------------

class Cursor {
 public:
  // Only a view is kept, so the text must outlive the cursor. Take and TakeWord move on a match
  // alone, whereas Number may have consumed digits when it fails; a caller that wants to try
  // something else must Reset.
  explicit Cursor(std::u16string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char16_t Peek() const { return AtEnd() ? u'\0' : text_[pos_]; }
  bool Take(char16_t c) {
    // Peek answers NUL at the end, so the AtEnd test keeps a request for NUL from matching there
    // and moving past the text.
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  bool Take(std::u16string_view s) {
    // An empty string never matches, so an empty separator in the format counts as absent instead
    // of matching everywhere.
    if (s.empty() || !text_.substr(pos_).starts_with(s)) return false;
    pos_ += s.size();
    return true;
  }
  // An ASCII-case-insensitive match of s.
  bool TakeWord(std::u16string_view s) {
    // The length test comes first so that the loop below stays inside the text. No word boundary
    // is required: "AMX" takes "AM" and leaves "X" for the caller to reject.
    if (s.empty() || text_.size() - pos_ < s.size()) return false;
    for (size_t k = 0; k < s.size(); ++k) {
      char16_t a = text_[pos_ + k], b = s[k];
      if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
      if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
      if (a != b) return false;
    }
    pos_ += s.size();
    return true;
  }
  // Digits 0-9, between minDigits and maxDigits of them (maxDigits 0: any).
  bool Number(size_t minDigits, size_t maxDigits, int64_t& value, size_t* count = nullptr) {
    size_t n = 0;
    value = 0;
    while (!AtEnd() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      // One digit too many fails the call instead of ending the number, so "123" with a maximum of
      // 2 is not read as 12.
      if (maxDigits != 0 && n == maxDigits) return false;
      // Once the value reaches 10^12 further digits are counted but not added, which keeps an
      // unlimited run of digits from overflowing.
      if (value < 1'000'000'000'000) value = value * 10 + (text_[pos_] - u'0');
      ++pos_;
      ++n;
    }
    if (count) *count = n;
    return n >= minDigits;
  }
  size_t SkipBlanks() {
    size_t n = 0;
    while (!AtEnd() && Platform::IsWhiteSpace(text_[pos_])) ++pos_, ++n;
    return n;
  }
  size_t Position() const { return pos_; }
  void Reset(size_t pos) { pos_ = pos; }

 private:
  std::u16string_view text_;
  size_t pos_ = 0;
};

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The time of day: hours and minutes, optional seconds with an optional
// fraction, optional AM/PM designator.
bool ParseTime(Cursor& cur, const DateTimeFormatInfo& format, Platform::CivilTime& c) {
  // The parts are gathered in locals and stored in c only after the range check, so a failed parse
  // leaves c's time fields as they were.
  int64_t hour = 0, minute = 0, second = 0;
  if (!cur.Number(1, 2, hour)) return false;
  if (!cur.Take(format.TimeSeparator) || !cur.Number(1, 2, minute)) return false;
  int64_t fraction = 0;
  if (cur.Take(format.TimeSeparator)) {
    if (!cur.Number(1, 2, second)) return false;
    if (cur.Take(u'.')) {
      // Ticks are 100 ns: seven digits; further digits are cut off.
      size_t n = 0;
      while (IsAsciiDigit(cur.Peek())) {
        if (n < 7) fraction = fraction * 10 + (cur.Peek() - u'0');
        cur.Take(cur.Peek());
        ++n;
      }
      // A point with no digit after it, as in "12:30:05.", is refused.
      if (n == 0) return false;
      // Scales a short fraction up to ticks: ".5" is read as 5 and multiplied by ten six times to
      // 5000000.
      for (; n < 7; ++n) fraction *= 10;
    }
  }
  // If no designator follows, the skipped blanks are given back, so the cursor stands right behind
  // the time again.
  const size_t beforeDesignator = cur.Position();
  cur.SkipBlanks();
  if (cur.TakeWord(format.AMDesignator)) {
    if (hour > 12) return false;
    // 12 AM is midnight, hour 0. With PM, 12 stays as it is and 1 becomes 13.
    if (hour == 12) hour = 0;
  } else if (cur.TakeWord(format.PMDesignator)) {
    if (hour > 12) return false;
    if (hour != 12) hour += 12;
  } else {
    cur.Reset(beforeDesignator);
  }
  // Checked after the designator has shifted the hour. 24:00 and a leap second of 60 are refused.
  if (hour > 23 || minute > 59 || second > 59) return false;
  c.Hour = static_cast<int>(hour);
  c.Minute = static_cast<int>(minute);
  c.Second = static_cast<int>(second);
  c.Fraction = fraction;
  return true;
}

// A zone designator: "Z", or an offset from UTC as +hh, +hhmm or +hh:mm
// (or "-"), at most 14 hours. Sets offsetTicks (to add to UTC for the time
// written).
bool ParseZone(Cursor& cur, bool& present, int64_t& offsetTicks) {
  // Having no zone is a success with present false; a false return means a zone was begun but is
  // malformed.
  present = false;
  offsetTicks = 0;
  const size_t start = cur.Position();
  cur.SkipBlanks();
  if (cur.Take(u'Z') || cur.Take(u'z')) {
    present = true;
    return true;
  }
  int sign = 0;
  if (cur.Take(u'+')) sign = 1;
  else if (cur.Take(u'-')) sign = -1;
  if (sign == 0) {
    cur.Reset(start);
    return true;
  }
  int64_t hours = 0, minutes = 0;
  size_t digits = 0;
  if (!cur.Number(1, 4, hours, &digits)) return false;
  // The digit count decides, not the value: "0530" arrives as 530 and splits into 5 hours and 30
  // minutes, while three digits would be ambiguous and are refused.
  if (digits == 4) {
    minutes = hours % 100;
    hours /= 100;
  } else if (digits == 3) {
    return false;
  } else if (cur.Take(u':')) {
    if (!cur.Number(2, 2, minutes)) return false;
  }
  // The limit applies to the total, so 14:00 passes and 14:01 does not.
  if (minutes > 59 || hours * 60 + minutes > 14 * 60) return false;
  present = true;
  // The sign covers hours and minutes together: -05:30 is five and a half hours behind UTC.
  offsetTicks = sign * (hours * Platform::TicksPerHour + minutes * Platform::TicksPerMinute);
  return true;
}

// The length of the first number picks the order: four digits mean year first, one or two mean
// month first. Month and day ranges are not checked here but left to FromCivil. iso becomes true
// only for the dashed form, which alone may be followed by "T".
bool ParseDate(Cursor& cur, const DateTimeFormatInfo& format, Platform::CivilTime& c, bool& iso) {
  int64_t first = 0, second = 0, third = 0;
  size_t firstDigits = 0;
  if (!cur.Number(1, 4, first, &firstDigits)) return false;
  iso = false;
  if (firstDigits == 4) {
    // Year first: year-month-day (ISO 8601), or with the date separator.
    if (cur.Take(u'-')) {
      iso = true;
      if (!cur.Number(1, 2, second) || !cur.Take(u'-') || !cur.Number(1, 2, third)) return false;
    } else if (cur.Take(format.DateSeparator)) {
      if (!cur.Number(1, 2, second) || !cur.Take(format.DateSeparator) || !cur.Number(1, 2, third)) return false;
    } else {
      return false;
    }
    c.Year = static_cast<int>(first);
    c.Month = static_cast<int>(second);
    c.Day = static_cast<int>(third);
    return true;
  }
  // The culture's order: month/day/year, the year with four digits.
  if (firstDigits > 2 || !cur.Take(format.DateSeparator) || !cur.Number(1, 2, second) ||
      !cur.Take(format.DateSeparator) || !cur.Number(4, 4, third))
    return false;
  c.Month = static_cast<int>(first);
  c.Day = static_cast<int>(second);
  c.Year = static_cast<int>(third);
  return true;
}

}  // namespace

// Joins the short date and the long time with a blank. With the default patterns, 5 March 2024,
// 14:07:09 gives "03/05/2024 14:07:09"; the fraction and the kind are not written.
std::u16string FormatDateTime(DateTime value, const DateTimeFormatInfo& format) {
  const Platform::CivilTime c = Platform::ToCivil(value.Ticks());
  // 0001-01-01 was a Monday.
  const int dayOfWeek = static_cast<int>((value.Ticks() / Platform::TicksPerDay + 1) % 7);
  std::u16string out;
  AppendPattern(out, format.ShortDatePattern, c, dayOfWeek, format);
  out.push_back(u' ');
  AppendPattern(out, format.LongTimePattern, c, dayOfWeek, format);
  return out;
}

// Reads a date, then optionally a time, then optionally a zone, and the whole trimmed text must be
// used up. A zone needs a time before it, so "2024-03-05Z" gives none.
std::optional<DateTime> ParseDateTime(std::u16string_view text, const DateTimeFormatInfo& format) {
  Cursor cur(Platform::Trim(text));
  Platform::CivilTime c;
  bool iso = false;
  if (!ParseDate(cur, format, c, iso)) return std::nullopt;
  bool zoned = false;
  int64_t offset = 0;
  if (!cur.AtEnd()) {
    const bool t = iso && (cur.Take(u'T') || cur.Take(u't'));
    // Without the "T" at least one blank must separate date and time, or digits and letters glued
    // to the date would be taken for a time.
    if (!t && cur.SkipBlanks() == 0) return std::nullopt;
    if (!ParseTime(cur, format, c) || !ParseZone(cur, zoned, offset)) return std::nullopt;
    if (!cur.AtEnd()) return std::nullopt;
  }
  int64_t ticks = 0;
  if (!Platform::FromCivil(c, ticks)) return std::nullopt;
  // Without a zone the written time is kept unshifted, as there is no known instant to convert.
  if (!zoned) return DateTime(ticks, DateTimeKind::Unspecified);
  // The same instant as local time of the machine.
  const int64_t utc = ticks - offset;
  // Removing the offset can leave the supported range: midnight on 0001-01-01 at +02:00 lies
  // before tick 0. This is checked before the machine's offset is looked up.
  if (utc < 0 || utc > Platform::MaxTicks) return std::nullopt;
  const Platform::UtcOffset local = Platform::OffsetAtUtc(utc);
  const int64_t localTicks = utc + local.OffsetTicks;
  // Adding the local offset can leave the range again at either end, so the result needs its own
  // check.
  if (localTicks < 0 || localTicks > Platform::MaxTicks) return std::nullopt;
  // Local ticks alone cannot tell which pass of a repeated hour is meant, so the kind carries that
  // distinction.
  return DateTime(localTicks, local.AmbiguousDaylight ? DateTimeKind::LocalDaylight : DateTimeKind::Local);
}

}  // namespace Ini::Detail
