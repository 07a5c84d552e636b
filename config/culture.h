#pragma once
// The culture data by which the INI library writes and reads numbers and
// date-times. The library keeps one copy of the invariant culture
// (Configuration::FormatCulture) so that its texts never depend on the
// machine's regional settings.

#include <array>
#include <string>

namespace Ini {

// How numbers are written and read.
struct NumberFormatInfo {
  std::u16string DecimalSeparator = u".";
  std::u16string GroupSeparator = u",";
  std::u16string PositiveSign = u"+";
  std::u16string NegativeSign = u"-";
  std::u16string NaNSymbol = u"NaN";
  std::u16string PositiveInfinitySymbol = u"Infinity";
  std::u16string NegativeInfinitySymbol = u"-Infinity";
};

// How date-times are written and read (Gregorian calendar). In the patterns
// "/" stands for DateSeparator and ":" for TimeSeparator.
struct DateTimeFormatInfo {
  std::u16string ShortDatePattern = u"MM/dd/yyyy";
  std::u16string LongTimePattern = u"HH:mm:ss";
  std::u16string DateSeparator = u"/";
  std::u16string TimeSeparator = u":";
  std::u16string AMDesignator = u"AM";
  std::u16string PMDesignator = u"PM";
  std::array<std::u16string, 12> MonthNames{u"January",   u"February", u"March",    u"April",
                                            u"May",       u"June",     u"July",     u"August",
                                            u"September", u"October",  u"November", u"December"};
  std::array<std::u16string, 12> AbbreviatedMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  // Sunday first.
  std::array<std::u16string, 7> DayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
  std::array<std::u16string, 7> AbbreviatedDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
};

// A culture: its number and date-time format. A default-constructed Culture
// holds the invariant culture's data.
class Culture {
 public:
  // Returns the invariant (culture-neutral) culture, shared and never changed.
  static const Culture& Invariant();

  NumberFormatInfo NumberFormat;
  DateTimeFormatInfo DateTimeFormat;
};

}  // namespace Ini
