// The decimal, double and single converters: reading and writing tables,
// and round trips over boundary and generated values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "platform/utf.h"
#include "user_locale.h"

namespace Ini {
namespace {

// The four fixtures add nothing to LocalizedTest. They give each converter a suite name of its
// own, so that tests called Reads, Writes and ReadsBackWhatItWrites can exist once per converter
// without clashing.
class DecimalConverterLocalized : public TestSupport::LocalizedTest {};
class DoubleConverterLocalized : public TestSupport::LocalizedTest {};
class NumberConvertersLocalized : public TestSupport::LocalizedTest {};
class SingleConverterLocalized : public TestSupport::LocalizedTest {};

using Platform::U16;
using Platform::Utf16ToUtf8;

// Goes through the lookup by type instead of naming a converter class, so the tests exercise
// whatever Configuration hands out for that type.
const ITypeStringConverter& Find(Type t) { return Configuration::FindTypeStringConverter(t); }
std::string Narrow(const std::u16string& s) { return Utf16ToUtf8(s); }
// Appends n NUL characters by count. A NUL typed inside a literal would end the text early when
// the literal converts to a string, which is also why the rows with a NUL in the middle pass an
// explicit length.
std::u16string Nuls(std::u16string s, int n) { return s.append(static_cast<size_t>(n), u'\0'); }

// ---- Decimal ----------------------------------------------------------------

struct DecimalRow {
  std::u16string Text;
  std::optional<std::u16string> Written;  // the value read, as written back; none: rejected
  // Fraction digits expected in the stored value, trailing zeros included: "1,234.50" has scale 2.
  // Not looked at when Written is empty.
  int Scale = 0;
};

// Each row is read, then written back. The table fixes the grammar: a sign may stand before or
// after the digits but not on both sides, commas are skipped once a digit has been seen and before
// the point, and exponents are refused. ASCII white space around the number is dropped, while
// U+00A0 and U+3000 are not. Empty text is zero, but a single blank is an error.
TEST_F(DecimalConverterLocalized, Reads) {
  const auto& c = Find(Types::Decimal());
  // 2^96 - 1, the largest coefficient three 32-bit limbs can hold. It ends in an odd digit, so
  // with ".5" appended half-to-even rounding goes up to 2^96, which no longer fits, while ".4"
  // rounds down and stays.
  const std::u16string maxText = u"79228162514264337593543950335";
  const DecimalRow rows[] = {
      {u"", u"0", 0},
      {u" ", std::nullopt},
      {u"12", u"12", 0},
      {u"  12  ", u"12", 0},
      {u"\t\n\v\f\r 12 \r\f\v\n\t", u"12", 0},
      {u"\u00a012", std::nullopt},
      {u"12\u3000", std::nullopt},
      {u"1,234.50", u"1234.50", 2},
      {u"1,0,0", u"100", 0},
      {u"5,", u"5", 0},
      {u",5", std::nullopt},
      {u"1.5,0", std::nullopt},
      {u"5.", u"5", 0},
      {u".5", u"0.5", 1},
      {u"-.5", u"-0.5", 1},
      {u".", std::nullopt},
      {u"-", std::nullopt},
      {u"0005.10", u"5.10", 2},
      {u"0.000", u"0.000", 3},
      {u"-0", u"0", 0},
      {u"+5", u"5", 0},
      {u"-5", u"-5", 0},
      {u"5-", u"-5", 0},
      {u"5 -", u"-5", 0},
      {u" 5 - \t", u"-5", 0},
      {u"5+", u"5", 0},
      {u"-5-", std::nullopt},
      {u"+5-", std::nullopt},
      {u"5--", std::nullopt},
      {u"5 - -", std::nullopt},
      {u"- 5", std::nullopt},
      {u"5 x", std::nullopt},
      {u"1e3", std::nullopt},
      {u"1E3", std::nullopt},
      {u"(5)", std::nullopt},
      {u"1.0.0", std::nullopt},
      {u"0x10", std::nullopt},
      {u"$5", std::nullopt},
      {u"5%", std::nullopt},
      {u"\u0665", std::nullopt},
      {u"NaN", std::nullopt},
      {u"Infinity", std::nullopt},
      {Nuls(u"12", 2), u"12", 0},
      {Nuls(u"12 -", 1), u"-12", 0},
      {std::u16string(u"1\0"
                      u"2",
                      3),
       std::nullopt},
      {maxText, maxText, 0},
      {u"-" + maxText, u"-" + maxText, 0},
      {u"79228162514264337593543950336", std::nullopt},
      {u"100000000000000000000000000000", std::nullopt},
      {std::u16string(60, u'9'), std::nullopt},
      {maxText + u".4", maxText, 0},
      // Rounding up would leave 96 bits.
      {maxText + u".5", std::nullopt},
      {u"7922816251426433759354395033.5", u"7922816251426433759354395033.5", 1},
      {u"0.1234567890123456789012345678", u"0.1234567890123456789012345678", 28},
      // Half to even beyond 28 fraction digits.
      {u"0.12345678901234567890123456785", u"0.1234567890123456789012345678", 28},
      {u"0.12345678901234567890123456775", u"0.1234567890123456789012345678", 28},
      {u"0.123456789012345678901234567850001", u"0.1234567890123456789012345679", 28},
      {u"0.00000000000000000000000000005", u"0.0000000000000000000000000000", 28},
      {u"0.00000000000000000000000000015", u"0.0000000000000000000000000002", 28},
      {u"0.00000000000000000000000000006", u"0.0000000000000000000000000001", 28},
      {u"0.0000000000000000000000000000000001", u"0.0000000000000000000000000000", 28},
      {u"0." + std::u16string(40, u'0'), u"0." + std::u16string(28, u'0'), 28},
      {u"1.2345678901234567890123456789", u"1.2345678901234567890123456789", 28},
      // 29 significant digits above 2^96: one fraction digit fewer.
      {u"9.9999999999999999999999999999", u"10.000000000000000000000000000", 27},
      {u"12345678901234567890.123456789012345", u"12345678901234567890.123456789", 9},
      {u"1,000,000.000", u"1000000.000", 3},
      {std::u16string(100, u'0') + u"1", u"1", 0},
  };
  for (const DecimalRow& row : rows) {
    SCOPED_TRACE(Narrow(row.Text));
    const MaybeValue got = c.TryConvertFromString(row.Text, Types::Decimal());
    // An ASSERT leaves the whole test, so after a mismatch here the later rows are not run. It has
    // to come before the reads of *got and *row.Written, which need both to hold a value.
    ASSERT_EQ(got.has_value(), row.Written.has_value());
    if (!got) continue;
    EXPECT_EQ(got->GetType(), Types::Decimal());
    EXPECT_EQ(c.ConvertToString(*got), *row.Written);
    // The scale is checked on the stored value as well as through the text, because Decimal's own
    // equality ignores it: 5.1 and 5.10 compare equal.
    EXPECT_EQ(got->Get<Decimal>().Scale, row.Scale);
  }
}

// Builds (hi * 2^64 + mid * 2^32 + lo) / 10^scale, negated on request. Dec(0, 0, 123450, true, 2)
// is -1234.50. Nothing is checked, so callers must keep scale within 0 to 28 themselves.
Decimal Dec(uint32_t hi, uint32_t mid, uint32_t lo, bool negative, uint8_t scale) {
  Decimal d;
  d.Hi = hi;
  d.Mid = mid;
  d.Lo = lo;
  d.Negative = negative;
  d.Scale = scale;
  return d;
}

// Starts from limbs instead of text, so a fault in reading cannot hide one in writing. The rows
// show that a negative zero loses its sign but keeps its fraction digits ("0.00"), and that a
// carry between limbs is weighted correctly: Mid = 1 alone gives 4294967296, Hi = 1 alone gives
// 18446744073709551616.
TEST_F(DecimalConverterLocalized, Writes) {
  const auto& c = Find(Types::Decimal());
  struct Row {
    Decimal Value;
    std::u16string Want;
  };
  const Row rows[] = {
      {Dec(0, 0, 0, false, 0), u"0"},
      {Dec(0, 0, 0, true, 0), u"0"},
      {Dec(0, 0, 0, true, 2), u"0.00"},
      {Dec(0, 0, 1, false, 3), u"0.001"},
      {Dec(0, 0, 123450, true, 2), u"-1234.50"},
      {Dec(0, 0, 15, false, 1), u"1.5"},
      {Dec(0, 0, 150, false, 2), u"1.50"},
      {Dec(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 0), u"79228162514264337593543950335"},
      {Dec(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, 28), u"-7.9228162514264337593543950335"},
      {Dec(0, 1, 0, false, 0), u"4294967296"},
      {Dec(1, 0, 0, false, 0), u"18446744073709551616"},
      {Dec(0, 0, 1, false, 28), u"0.0000000000000000000000000001"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Want));
    EXPECT_EQ(c.ConvertToString(ToValue(row.Value)), row.Want);
  }
}

// Equality compares the numbers, not the fields: 15 at scale 1 and 150 at scale 2 are both 1.5.
// Zeros are equal whatever their sign and scale. The 10^28 row needs a full 28-digit scale
// difference to be bridged without losing the value.
TEST_F(DecimalConverterLocalized, EqualityIsNumeric) {
  struct Row {
    Decimal A, B;
    bool Equal;
  };
  const Row rows[] = {
      {Dec(0, 0, 15, false, 1), Dec(0, 0, 150, false, 2), true},
      {Dec(0, 0, 15, false, 1), Dec(0, 0, 15, true, 1), false},
      {Dec(0, 0, 0, true, 0), Dec(0, 0, 0, false, 5), true},
      {Dec(0, 0, 1, false, 3), Dec(0, 0, 10, false, 4), true},
      {Dec(0, 0, 1, false, 3), Dec(0, 0, 1, false, 4), false},
      {Dec(0, 0, 1, false, 0), Dec(0, 0, 2, false, 0), false},
      {Dec(0x204FCE5E, 0x3E250261, 0x10000000, false, 28), Dec(0, 0, 1, false, 0), true},  // 10^28 / 10^28
      {Dec(1, 0, 0, false, 0), Dec(0, 0, 0, false, 0), false},
  };
  for (const Row& row : rows) {
    // Compared in both orders, since code that brings two scales together can treat its left and
    // right operands differently.
    EXPECT_EQ(row.A == row.B, row.Equal);
    EXPECT_EQ(row.B == row.A, row.Equal);
  }
}

// Every value must come back with the same limbs and scale, not just as an equal number. The fixed
// list covers zero, a negative zero with a scale, both ends of the coefficient and the smallest
// fraction.
TEST_F(DecimalConverterLocalized, ReadsBackWhatItWrites) {
  const auto& c = Find(Types::Decimal());
  // A fixed seed makes a failing value turn up again on the next run of the same build.
  std::mt19937 random(1234);
  std::vector<Decimal> values = {Dec(0, 0, 0, false, 0), Dec(0, 0, 0, true, 7),
                                 Dec(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 0),
                                 Dec(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, 28), Dec(0, 0, 1, false, 28)};
  for (int i = 0; i < 3000; ++i) {
    // Coefficients of every length, up to all 96 bits.
    const int bits = static_cast<int>(random() % 97);
    // The draws stand in a braced list, which is evaluated left to right, so limb[0] gets the
    // first one. The casts are needed because the generator's result type may be wider than 32
    // bits.
    uint32_t limb[3] = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random()),
                        static_cast<uint32_t>(random())};
    for (int k = 0; k < 3; ++k) {
      // Bits left for limb k, counted from the low end. With bits = 40, limb 0 keeps 32, limb 1
      // keeps 8 (mask 0xFF) and limb 2 keeps clamp(-24, 0, 32) = 0.
      const int keep = std::clamp(bits - 32 * k, 0, 32);
      // A full limb is taken as it is, because the mask would need 1u << 32, and shifting a 32-bit
      // number by its own width is undefined.
      limb[k] = keep == 0 ? 0 : (keep == 32 ? limb[k] : limb[k] & ((1u << keep) - 1));
    }
    // limb[0] is the lowest part, so the limbs go in reversed. The remainder by 29 gives scales 0
    // to 28.
    values.push_back(Dec(limb[2], limb[1], limb[0], random() % 2 == 1, static_cast<uint8_t>(random() % 29)));
  }
  for (const Decimal& d : values) {
    const std::u16string text = c.ConvertToString(ToValue(d));
    SCOPED_TRACE(Narrow(text));
    // The reader accepts commas, a leading plus and surrounding blanks, so a writer that produced
    // them would still pass the round trip. This line catches them.
    EXPECT_EQ(text.find_first_of(u",eE +"), std::u16string::npos);
    const MaybeValue back = c.TryConvertFromString(text, Types::Decimal());
    ASSERT_TRUE(back.has_value());
    const Decimal b = back->Get<Decimal>();
    // Compared field by field, because == would accept 1.50 coming back as 1.5.
    EXPECT_EQ(b.Lo, d.Lo);
    EXPECT_EQ(b.Mid, d.Mid);
    EXPECT_EQ(b.Hi, d.Hi);
    EXPECT_EQ(b.Scale, d.Scale);
    const bool zero = d.Lo == 0 && d.Mid == 0 && d.Hi == 0;
    EXPECT_EQ(b.Negative, zero ? false : d.Negative);  // a negative zero reads back as zero
  }
}

// ---- Double and single: reading ------------------------------------------------

enum class Special { None, Number, PositiveInfinity, NegativeInfinity, NaN };

// One text and its expected outcome. Kind selects the check made in CheckFloatRow. None stands for
// a refused text, and it is the default, so a row must state it when it expects a value.
struct FloatRow {
  std::u16string Text;
  Special Kind = Special::None;
  double Want = 0;  // for Number: the exact double (or the single, widened)
};
// The three builders keep the tables short. For singles, N is given a float literal that widens to
// double without change, so casting it back later yields the very same float.
FloatRow N(std::u16string text, double want) { return {std::move(text), Special::Number, want}; }
FloatRow S(std::u16string text, Special kind) { return {std::move(text), kind, 0}; }
FloatRow Rejected(std::u16string text) { return {std::move(text), Special::None, 0}; }

// Rows whose answer is the same for doubles and singles (the wanted number
// is exact in both).
std::vector<FloatRow> CommonFloatRows() {
  // Unlike decimals, these types take an exponent and refuse a trailing sign. Words are matched
  // without regard to case and allow U+00A0 and U+3000 around them, which numbers do not. Trailing
  // NULs are accepted after a number but not after a word, and a blank after a NUL is refused. Too
  // large a magnitude gives infinity and too small a one gives zero, both keeping the sign:
  // "-1e-400" is -0.0.
  return {
      N(u"", 0.0),
      Rejected(u" "),
      N(u"42", 42),
      N(u"  42 \t", 42),
      N(u"\t\n\v\f\r 42 \r\f\v\n\t", 42),
      Rejected(u"\u00a042"),
      N(u"1e3", 1000),
      N(u"1E3", 1000),
      N(u"1e+3", 1000),
      N(u"1,000.5", 1000.5),
      N(u"1,0,0", 100),
      N(u"5,", 5),
      Rejected(u",5"),
      N(u"5.", 5),
      N(u".5", 0.5),
      N(u"-.5", -0.5),
      N(u"+5", 5),
      N(u"-5", -5),
      Rejected(u"5-"),
      Rejected(u"5 -"),
      Rejected(u"- 5"),
      Rejected(u"++5"),
      N(u"-0", -0.0),
      N(u"0e5", 0),
      Rejected(u"."),
      Rejected(u"e5"),
      Rejected(u".e5"),
      Rejected(u"1e"),
      Rejected(u"1e+"),
      Rejected(u"1 e3"),
      Rejected(u"1e 3"),
      Rejected(u"1e3.5"),
      Rejected(u"1e1,0"),
      Rejected(u"1.0.0"),
      Rejected(u"(5)"),
      Rejected(u"0x10"),
      Rejected(u"$5"),
      Rejected(u"\uff15"),
      N(Nuls(u"42", 2), 42),
      N(Nuls(u"42 ", 1), 42),
      Rejected(std::u16string(u"42\0 ", 4)),
      S(u"Infinity", Special::PositiveInfinity),
      S(u"+Infinity", Special::PositiveInfinity),
      S(u"infinity", Special::PositiveInfinity),
      S(u"-Infinity", Special::NegativeInfinity),
      S(u"-infinity", Special::NegativeInfinity),
      S(u"NaN", Special::NaN),
      S(u"NAN", Special::NaN),
      S(u"  nan  ", Special::NaN),
      S(u"+NaN", Special::NaN),
      S(u"-nan", Special::NaN),
      S(u"\u00a0Infinity\u3000", Special::PositiveInfinity),
      Rejected(u"Inf"),
      Rejected(u"- Infinity"),
      Rejected(u"+-Infinity"),
      Rejected(u"Infinity5"),
      Rejected(Nuls(u"NaN", 1)),
      S(u"1e400", Special::PositiveInfinity),
      S(u"-1e400", Special::NegativeInfinity),
      S(u"1e99999999999999999999", Special::PositiveInfinity),
      S(u"123456789" + std::u16string(400, u'0'), Special::PositiveInfinity),
      N(u"1e-400", 0.0),
      N(u"-1e-400", -0.0),
      N(u"1e-99999999999999999999", 0.0),
      N(u"0." + std::u16string(400, u'0') + u"1", 0.0),
  };
}

template <class F>
void CheckFloatRow(const ITypeStringConverter& c, Type type, const FloatRow& row) {
  // Some rows hold more than 400 digits, so the trace shows the first 60 characters.
  SCOPED_TRACE(Narrow(row.Text.substr(0, 60)));
  // The type argument is String, yet the result must have the converter's own type: what comes
  // back does not depend on the type named here.
  const MaybeValue got = c.TryConvertFromString(row.Text, Types::String());
  if (row.Kind == Special::None) {
    EXPECT_FALSE(got.has_value());
    return;
  }
  // This ASSERT leaves the helper and not the test, so the caller's loop goes on with the next
  // row.
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->GetType(), type);
  const F v = got->template Get<F>();
  switch (row.Kind) {
    case Special::PositiveInfinity: EXPECT_TRUE(std::isinf(v) && v > 0); break;
    case Special::NegativeInfinity: EXPECT_TRUE(std::isinf(v) && v < 0); break;
    case Special::NaN: EXPECT_TRUE(std::isnan(v)); break;
    default:
      EXPECT_EQ(v, static_cast<F>(row.Want));
      // 0.0 and -0.0 compare equal, so the sign bit needs a check of its own. Without it the "-0"
      // and "-1e-400" rows would also pass for a positive zero.
      EXPECT_EQ(std::signbit(v), std::signbit(row.Want));
      break;
  }
}

TEST_F(DoubleConverterLocalized, Reads) {
  const auto& c = Find(Types::Double());
  std::vector<FloatRow> rows = CommonFloatRows();
  // Rows near the limits of a double. 1.7976931348623158e308 is nearer to the maximum than to the
  // next step, so it stays finite, while ...159e308 is past the midpoint. At the bottom, 3e-324 is
  // more than half of the smallest subnormal and rounds up to it, and 1e-324 is less than half and
  // becomes zero.
  const std::vector<FloatRow> own = {
      N(u"1.5e-1", 0.15),
      N(u"000000000000000000000000001e-1", 0.1),
      N(u"0.1", 0.1),
      N(u"0.1000000000000000055511151231257827021181583404541015625", 0.1),
      N(u"1e23", 1e23),
      N(u"1.7976931348623157e308", std::numeric_limits<double>::max()),
      N(u"1.7976931348623158e308", std::numeric_limits<double>::max()),
      S(u"1.7976931348623159e308", Special::PositiveInfinity),
      N(u"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()),
      N(u"3e-324", std::numeric_limits<double>::denorm_min()),
      N(u"1e-324", 0.0),
      N(u"2.2250738585072014e-308", std::numeric_limits<double>::min()),
      // Ties go to the even neighbour; digits beyond the seventeenth count.
      N(u"9007199254740993", 9007199254740992.0),
      N(u"9007199254740993.0000000000000000001", 9007199254740994.0),
      N(u"9007199254740995", 9007199254740996.0),
      N(u"3.4028236e38", 3.4028236e38),
  };
  rows.insert(rows.end(), own.begin(), own.end());
  for (const FloatRow& row : rows) CheckFloatRow<double>(c, Types::Double(), row);
}

TEST_F(SingleConverterLocalized, Reads) {
  const auto& c = Find(Types::Single());
  std::vector<FloatRow> rows = CommonFloatRows();
  // The same limits for a single, with 24 significant bits. 16777217 lies halfway between 16777216
  // and 16777218 and goes to the even neighbour below, while 16777219 goes to the even one above,
  // 16777220. 1.4e-45 reads as the smallest subnormal, and 1e-46 is under half of it.
  const std::vector<FloatRow> own = {
      N(u"1.5e-1", 0.15f),
      N(u"000000000000000000000000001e-1", 0.1f),
      N(u"0.1", 0.1f),
      N(u"16777217", 16777216.0f),
      N(u"16777219", 16777220.0f),
      N(u"3.4028235e38", std::numeric_limits<float>::max()),
      N(u"3.40282356e38", std::numeric_limits<float>::max()),
      // Beyond the midpoint between the largest single and 2^128.
      S(u"3.4028236e38", Special::PositiveInfinity),
      S(u"-1e39", Special::NegativeInfinity),
      N(u"1.4e-45", std::numeric_limits<float>::denorm_min()),
      N(u"1e-46", 0.0f),
      // Rounded once, to the single: through the double it would tie and
      // go down to 1.
      N(u"1.00000005960464477539062501", 1.00000011920928955078125),
  };
  rows.insert(rows.end(), own.begin(), own.end());
  for (const FloatRow& row : rows) CheckFloatRow<float>(c, Types::Single(), row);
}

// ---- Double and single: writing ------------------------------------------------

TEST_F(DoubleConverterLocalized, Writes) {
  const auto& c = Find(Types::Double());
  struct Row {
    double Value;
    std::u16string Want;
  };
  // The digits are the shortest that read back to the same double. The fixed layout holds from
  // 0.0001 up to 17 integer digits. Beyond that comes an E with a sign and at least two exponent
  // digits: 1e16 is written out, 1e17 becomes 1E+17, and 0.00001 becomes 1E-05.
  const Row rows[] = {
      {0.0, u"0"},
      {-0.0, u"-0"},
      {0.1, u"0.1"},
      {1.0 / 3.0, u"0.3333333333333333"},
      {1e15, u"1000000000000000"},
      {1e16, u"10000000000000000"},
      {1e17, u"1E+17"},
      {123456789012345678.0, u"1.2345678901234568E+17"},
      {12345678901234567.0, u"12345678901234568"},
      {0.0001, u"0.0001"},
      {0.000123, u"0.000123"},
      {0.00001, u"1E-05"},
      {1.2345e-5, u"1.2345E-05"},
      {1.5e-7, u"1.5E-07"},
      {5e-324, u"5E-324"},
      {1e100, u"1E+100"},
      {-60.0, u"-60"},
      {2.5, u"2.5"},
      {123.456, u"123.456"},
      {-1.5e300, u"-1.5E+300"},
      {std::numeric_limits<double>::max(), u"1.7976931348623157E+308"},
      {std::numeric_limits<double>::quiet_NaN(), u"NaN"},
      {std::numeric_limits<double>::infinity(), u"Infinity"},
      {-std::numeric_limits<double>::infinity(), u"-Infinity"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Want));
    EXPECT_EQ(c.ConvertToString(ToValue(row.Value)), row.Want);
  }
  // 1e400 reads as infinity and is written so.
  EXPECT_EQ(c.ConvertToString(*c.TryConvertFromString(u"1e400", Types::Double())), u"Infinity");
}

TEST_F(SingleConverterLocalized, Writes) {
  const auto& c = Find(Types::Single());
  struct Row {
    float Value;
    std::u16string Want;
  };
  // The switch to an exponent comes earlier than for doubles, between 1e8 and 1e9. 123456789.0f
  // really holds 123456792, but the eight digits 12345679 already identify it, so the last place
  // is filled with a zero. In the same way the smallest subnormal, about 1.4e-45, is written
  // 1E-45.
  const Row rows[] = {
      {0.0f, u"0"},
      {-0.0f, u"-0"},
      {1e8f, u"100000000"},
      {1e9f, u"1E+09"},
      {16777217.0f, u"16777216"},
      {0.1f, u"0.1"},
      {123456789.0f, u"123456790"},
      {0.0001f, u"0.0001"},
      {0.00001f, u"1E-05"},
      {-2.5f, u"-2.5"},
      {std::numeric_limits<float>::max(), u"3.4028235E+38"},
      {std::numeric_limits<float>::denorm_min(), u"1E-45"},
      {std::numeric_limits<float>::quiet_NaN(), u"NaN"},
      {-std::numeric_limits<float>::infinity(), u"-Infinity"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Want));
    EXPECT_EQ(c.ConvertToString(ToValue(row.Value)), row.Want);
  }
}

// ---- Round trips ----------------------------------------------------------------

template <class F, class Bits>
void ExpectFloatRoundTrip(const ITypeStringConverter& c, F v) {
  // Writes v, reads the text back and compares the two. A failing ASSERT leaves this helper, and
  // the caller goes on with its next value.
  const std::u16string text = c.ConvertToString(ToValue(v));
  SCOPED_TRACE(Narrow(text));
  // The reader skips commas and surrounding blanks, so the comparison below would not notice them.
  EXPECT_EQ(text.find_first_of(u", \t"), std::u16string::npos);
  // Looks at the first character alone, because a plus inside the text is legitimate, as in 1E+17.
  EXPECT_NE(text[0], u'+');
  const MaybeValue back = c.TryConvertFromString(text, TypeOf<F>());
  ASSERT_TRUE(back.has_value());
  const F b = back->template Get<F>();
  // NaN is written as the bare word, which carries neither sign nor payload. The bits may
  // therefore differ, and being NaN is what can be asked of the result.
  if (std::isnan(v)) {
    EXPECT_TRUE(std::isnan(b));
  } else {
    // Comparing bits tells -0.0 from 0.0, which == would not.
    EXPECT_EQ(std::bit_cast<Bits>(b), std::bit_cast<Bits>(v));
  }
}

template <class F, class Bits>
std::vector<F> BoundaryValues() {
  using L = std::numeric_limits<F>;
  // Zeros of both signs, the ends of the normal and subnormal ranges, and the special values.
  // nextafter(min, 0) is the largest subnormal, where precision starts to drop, and the neighbours
  // of 1 differ from it in the last bit.
  std::vector<F> v = {F{0},
                      -F{0},
                      F{1},
                      -F{1},
                      L::min(),
                      L::max(),
                      -L::max(),
                      L::lowest(),
                      L::denorm_min(),
                      -L::denorm_min(),
                      L::epsilon(),
                      L::infinity(),
                      -L::infinity(),
                      L::quiet_NaN(),
                      std::nextafter(L::min(), F{0}),
                      std::nextafter(F{1}, F{2}),
                      std::nextafter(F{1}, F{0}),
                      std::nextafter(L::max(), F{0})};
  // Powers of ten and their direct neighbours are where shortest-digit output is most easily off
  // by one step. The limits keep each power normal and finite: -307 to 308 for double, -37 to 38
  // for float.
  for (int e = L::min_exponent10; e <= L::max_exponent10; ++e) {
    // The power is computed as long double and then rounded to F. It need not be the nearest value
    // to the true power, because the round trip must hold for whatever F comes out.
    const F p = static_cast<F>(std::pow(10.0L, e));
    v.push_back(p);
    v.push_back(std::nextafter(p, F{0}));
    v.push_back(std::nextafter(p, L::infinity()));
  }
  return v;
}

TEST_F(DoubleConverterLocalized, ReadsBackWhatItWrites) {
  const auto& c = Find(Types::Double());
  for (double v : BoundaryValues<double, uint64_t>()) ExpectFloatRoundTrip<double, uint64_t>(c, v);
  std::mt19937_64 random(7);
  for (int i = 0; i < 5000; ++i) {
    // Random bit patterns spread evenly over the exponents, so very large and very small numbers
    // are as common as ordinary ones. A few patterns are NaN, which the helper handles.
    const double v = std::bit_cast<double>(random());
    ExpectFloatRoundTrip<double, uint64_t>(c, v);
  }
  // Short decimal numbers, where a fixed layout is chosen more often.
  for (int i = 0; i < 2000; ++i) {
    // Whole numbers from -1000000 to 1000000 divided by 10^0 to 10^11. The cast to int64_t comes
    // before the subtraction, because an unsigned remainder below 1000000 would wrap round instead
    // of going negative.
    const double v = static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                     std::pow(10.0, static_cast<double>(random() % 12));
    ExpectFloatRoundTrip<double, uint64_t>(c, v);
  }
}

TEST_F(SingleConverterLocalized, ReadsBackWhatItWrites) {
  const auto& c = Find(Types::Single());
  for (float v : BoundaryValues<float, uint32_t>()) ExpectFloatRoundTrip<float, uint32_t>(c, v);
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) {
    // The generator's result type may be wider than 32 bits, and bit_cast accepts only types of
    // equal size.
    const float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
    ExpectFloatRoundTrip<float, uint32_t>(c, v);
  }
}

TEST_F(NumberConvertersLocalized, EmptyTextIsZeroOneBlankIsNone) {
  const MaybeValue d = Find(Types::Double()).TryConvertFromString(u"", Types::Double());
  ASSERT_TRUE(d.has_value());
  // Bits equal to 0 mean positive zero. Comparing with 0.0 would let -0.0 pass.
  EXPECT_EQ(std::bit_cast<uint64_t>(d->Get<double>()), 0u);
  const MaybeValue f = Find(Types::Single()).TryConvertFromString(u"", Types::Single());
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(std::bit_cast<uint32_t>(f->Get<float>()), 0u);
  const MaybeValue m = Find(Types::Decimal()).TryConvertFromString(u"", Types::Decimal());
  ASSERT_TRUE(m.has_value());
  // Checked apart from the value, because the comparison with Decimal{} below holds for a zero of
  // any scale.
  EXPECT_EQ(m->Get<Decimal>().Scale, 0);
  EXPECT_EQ(m->Get<Decimal>(), Decimal{});
  // DateTime joins in for the blank text alone; nothing is said here about what it makes of empty
  // text.
  for (Type t : {Types::Double(), Types::Single(), Types::Decimal(), Types::DateTime()})
    EXPECT_FALSE(Find(t).TryConvertFromString(u" ", t).has_value()) << Narrow(t->FullName());
}

}  // namespace
}  // namespace Ini
