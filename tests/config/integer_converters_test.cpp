// The eight integer converters: one table of texts run against every width,
// the expected number being checked against each width's own range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "platform/utf.h"
#include "user_locale.h"

namespace Ini {
namespace {

using Platform::U16;

// What a text denotes: none, or a number given by sign and magnitude
// (huge: beyond 64 bits), to be accepted only within a width's range.
struct Expect {
  // Starts as true, so that a default Expect, such as kNone, denotes no number; Num, Mag and Huge
  // each clear it.
  bool None = true;
  bool Negative = false;
  uint64_t Magnitude = 0;
  bool Huge = false;
};
// The magnitude is worked out in unsigned arithmetic, because negating the lowest int64_t would
// overflow. For -5, 0 minus the wrapped value of -5 gives 5; for the lowest int64_t it gives
// 9223372036854775808.
Expect Num(int64_t v) {
  Expect e;
  e.None = false;
  e.Negative = v < 0;
  e.Magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return e;
}
// Serves numbers whose magnitude fits in 64 bits but which int64_t cannot hold, such as
// 9223372036854775808 or -9223372036854775809.
Expect Mag(bool negative, uint64_t magnitude) {
  Expect e;
  e.None = false;
  e.Negative = negative;
  e.Magnitude = magnitude;
  return e;
}
// Sign and magnitude keep their defaults here, even for a negative text, since InRange refuses on
// the Huge flag before it looks at them.
Expect Huge() {
  Expect e;
  e.None = false;
  e.Huge = true;
  return e;
}
const Expect kNone{};

struct Row {
  const char* Name;
  std::u16string Text;
  Expect Want;
};

const std::vector<Row>& Rows() {
  // Built once and shared by the tests of all widths. Texts with NULs pass their length, as a
  // string built from a pointer alone would end at the first NUL. Where digits follow a NUL the
  // literal is split, because \042 in one piece would be a single octal escape.
  static const std::vector<Row> rows = {
      {"empty", u"", Num(0)},
      {"one_space", u" ", kNone},
      {"spaces", u"   ", kNone},
      {"tab_only", u"\t", kNone},
      {"line_break_only", u"\r\n", kNone},
      {"plain", u"42", Num(42)},
      {"spaces_around", u"  42  ", Num(42)},
      {"all_six_white_spaces_around", u"\t\n\v\f\r 42 \r\f\v\n\t", Num(42)},
      {"no_break_space_before", u"\u00a042", kNone},
      {"no_break_space_after", u"42\u00a0", kNone},
      {"ideographic_space_before", u"\u300042", kNone},
      {"next_line_after", u"42\u0085", kNone},
      {"plus", u"+42", Num(42)},
      {"leading_zeros", u"0042", Num(42)},
      {"many_leading_zeros", u"000000000000000000042", Num(42)},
      {"very_many_leading_zeros", std::u16string(100, u'0') + u"7", Num(7)},
      {"minus_zero", u"-0", Num(0)},
      {"minus_zeros", u"-000", Num(0)},
      {"minus_one", u"-1", Num(-1)},
      {"minus_zero_one", u"-01", Num(-1)},
      {"white_space_then_sign", u" \t-5", Num(-5)},
      {"plus_alone", u"+", kNone},
      {"minus_alone", u"-", kNone},
      {"sign_space_digits", u"- 5", kNone},
      {"plus_plus", u"++5", kNone},
      {"plus_minus", u"+-5", kNone},
      {"minus_minus", u"--5", kNone},
      {"trailing_sign", u"5-", kNone},
      {"space_inside", u"4 2", kNone},
      {"group_separator", u"1,000", kNone},
      {"decimal_point", u"1.0", kNone},
      {"decimal_point_zeros", u"1.000", kNone},
      {"exponent", u"1e3", kNone},
      {"hexadecimal", u"0x1F", kNone},
      {"parentheses", u"(5)", kNone},
      {"arabic_indic_digits", u"\u0664\u0662", kNone},
      {"fullwidth_digits", u"\uff14\uff12", kNone},
      {"letters", u"abc", kNone},
      {"two_nuls_after", std::u16string(u"42\0\0", 4), Num(42)},
      {"space_then_nul", std::u16string(u"42 \0", 4), Num(42)},
      {"nul_then_space", std::u16string(u"42\0 ", 4), kNone},
      {"nul_before",
       std::u16string(u"\0"
                      u"42",
                      3),
       kNone},
      {"nul_only", std::u16string(u"\0", 1), kNone},
      {"nul_inside",
       std::u16string(u"4\0"
                      u"2",
                      3),
       kNone},
      {"u8_max", u"255", Num(255)},
      {"u8_max_plus_one", u"256", Num(256)},
      {"s8_min", u"-128", Num(-128)},
      {"s8_min_minus_one", u"-129", Num(-129)},
      {"s8_max_plus_one", u"128", Num(128)},
      {"s16_min_minus_one", u"-32769", Num(-32769)},
      {"u16_max_plus_one", u"65536", Num(65536)},
      {"s32_min", u"-2147483648", Num(-2147483648LL)},
      {"s32_max", u"2147483647", Num(2147483647)},
      {"s32_min_minus_one", u"-2147483649", Num(-2147483649LL)},
      {"s32_max_plus_one", u"2147483648", Num(2147483648LL)},
      {"u32_max_plus_one", u"4294967296", Num(4294967296LL)},
      {"s64_min", u"-9223372036854775808", Num(std::numeric_limits<int64_t>::min())},
      {"s64_min_minus_one", u"-9223372036854775809", Mag(true, 9223372036854775809ULL)},
      {"s64_max_plus_one", u"9223372036854775808", Mag(false, 9223372036854775808ULL)},
      {"u64_max", u"18446744073709551615", Mag(false, 18446744073709551615ULL)},
      {"u64_max_plus_one", u"18446744073709551616", Huge()},
      {"u64_max_times_ten", u"184467440737095516150", Huge()},
      {"huge_negative", u"-99999999999999999999999999", Huge()},
      {"hundred_nines", std::u16string(100, u'9'), Huge()},
  };
  return rows;
}

// Whether the number lies in T's range; the converter must give exactly it.
template <class T>
std::optional<T> InRange(const Expect& e) {
  // No width can take these, so Magnitude is left unread: it is 0 for both, which would otherwise
  // pass as a valid zero.
  if (e.None || e.Huge) return std::nullopt;
  if (e.Negative && e.Magnitude != 0) {
    if constexpr (std::is_signed_v<T>) {
      // The negative side reaches one further than the positive. For int8_t the limit is 127 + 1 =
      // 128, so -128 is accepted and -129 gives none.
      const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1;
      if (e.Magnitude > limit) return std::nullopt;
      // Subtracting 1 first keeps each step inside int64_t: magnitude 9223372036854775808 becomes
      // 9223372036854775807, is negated, and the last - 1 reaches the minimum. Magnitude is at
      // least 1 here, so the subtraction cannot wrap.
      return static_cast<T>(-static_cast<int64_t>(e.Magnitude - 1) - 1);
    } else {
      // For unsigned widths -1 must give none rather than wrap to the highest value, such as 255.
      return std::nullopt;
    }
  }
  // Both sides are unsigned and 64 bits wide, so the comparison is exact for each width: 256 is
  // refused for uint8_t and passes for int16_t.
  if (e.Magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(e.Magnitude);
}

template <class T>
class IntegerConvertersLocalized : public TestSupport::LocalizedTest {
 protected:
  const ITypeStringConverter& Converter() { return Configuration::FindTypeStringConverter(TypeOf<T>()); }
};

using Widths = ::testing::Types<uint8_t, int8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t>;
struct WidthNames {
  template <class T>
  static std::string GetName(int) {
    return std::string(std::is_signed_v<T> ? "Int" : "UInt") + std::to_string(sizeof(T) * 8);
  }
};
TYPED_TEST_SUITE(IntegerConvertersLocalized, Widths, WidthNames);

TYPED_TEST(IntegerConvertersLocalized, ReadsTheTableWithinItsRange) {
  using T = TypeParam;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.Name);
    const MaybeValue got = this->Converter().TryConvertFromString(row.Text, TypeOf<T>());
    const std::optional<T> want = InRange<T>(row.Want);
    if (!want) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    // Without a value Get below would have nothing to read, so this ends the test for the width,
    // leaving later rows unrun.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->GetType(), TypeOf<T>());
    EXPECT_EQ(got->template Get<T>(), *want);
  }
}

TYPED_TEST(IntegerConvertersLocalized, ResultHasItsOwnTypeWhateverTheTarget) {
  using T = TypeParam;
  // The target must not steer the result: asked for a string, the converter still gives a T.
  for (Type target : {Types::String(), Types::Double(), Types::Int64(), Types::Boolean()}) {
    const MaybeValue got = this->Converter().TryConvertFromString(u"7", target);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->GetType(), TypeOf<T>());
    EXPECT_EQ(got->template Get<T>(), T{7});
  }
}

std::u16string Digits(uint64_t v) { return U16(std::to_string(v)); }

TYPED_TEST(IntegerConvertersLocalized, WritesDigitsOnly) {
  using T = TypeParam;
  const auto& c = this->Converter();
  EXPECT_EQ(c.ConvertToString(ToValue(T{0})), u"0");
  EXPECT_EQ(c.ConvertToString(ToValue(T{42})), u"42");
  EXPECT_EQ(c.ConvertToString(ToValue(std::numeric_limits<T>::max())),
            Digits(static_cast<uint64_t>(std::numeric_limits<T>::max())));
  if constexpr (std::is_signed_v<T>) {
    EXPECT_EQ(c.ConvertToString(ToValue(T{-1})), u"-1");
    const T min = std::numeric_limits<T>::min();
    // The magnitude of the minimum is max + 1, computed in uint64_t: for int8_t 127 + 1 gives
    // "-128". Negating min itself would overflow for int32_t and int64_t.
    EXPECT_EQ(c.ConvertToString(ToValue(min)), u"-" + Digits(static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1));
  } else {
    EXPECT_EQ(c.ConvertToString(ToValue(std::numeric_limits<T>::min())), u"0");
  }
}

template <class T>
void ExpectRoundTrip(const ITypeStringConverter& c, T v) {
  const std::u16string text = c.ConvertToString(ToValue(v));
  // Never a plus sign, group separator, white space or leading zero.
  EXPECT_EQ(text.find_first_of(u"+, \t"), std::u16string::npos) << Platform::Utf16ToUtf8(text);
  const size_t firstDigit = text[0] == u'-' ? 1 : 0;
  // A lone "0" passes because nothing follows it, while "05" or "-05" would fail.
  EXPECT_FALSE(text.size() > firstDigit + 1 && text[firstDigit] == u'0') << Platform::Utf16ToUtf8(text);
  const MaybeValue back = c.TryConvertFromString(text, TypeOf<T>());
  // A failure here leaves this helper, not the calling test, so the loops there go on with the
  // next value.
  ASSERT_TRUE(back.has_value()) << Platform::Utf16ToUtf8(text);
  EXPECT_EQ(back->template Get<T>(), v);
}

TYPED_TEST(IntegerConvertersLocalized, ReadsBackWhatItWrites) {
  using T = TypeParam;
  const auto& c = this->Converter();
  constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  if constexpr (sizeof(T) <= 2) {
    // All 256 or 65536 values are tried. The counter is wider than T because a T could never
    // exceed hi, and the loop would not end.
    for (int64_t v = lo; v <= hi; ++v) ExpectRoundTrip<T>(c, static_cast<T>(v));
  } else {
    for (T v : {lo, static_cast<T>(lo + 1), T{0}, T{1}, T{9}, T{10}, static_cast<T>(hi - 1), hi})
      ExpectRoundTrip<T>(c, v);
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(20240731);
    for (int i = 0; i < 2000; ++i) {
      // Random widths of magnitude, so that short numbers come up too.
      const uint64_t bits = random() >> (random() % 64);
      // For 32-bit types the cast keeps the low 32 bits, and for signed types a set top bit gives
      // a negative number, so both signs can come up.
      ExpectRoundTrip<T>(c, static_cast<T>(bits));
    }
  }
}

}  // namespace
}  // namespace Ini
