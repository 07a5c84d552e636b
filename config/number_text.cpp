// Number texts of the converters: the general form of doubles and singles,
// the decimal form, and the float and decimal reading styles.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "config/number_text.h"
#include "platform/utf.h"

namespace Ini::Detail {

// Much narrower than Unicode white space: a no-break space, for instance, does not count.
bool IsNumberWhiteSpace(char16_t c) { return (c >= u'\t' && c <= u'\r') || c == u' '; }

// Moves i past the sign only when one matches. The empty checks matter because every text starts
// with the empty string, which would make each number negative. The negative sign is tested first
// and so wins if both texts are the same. i may equal text.size() but not exceed it, or substr
// throws.
int TakeSign(std::u16string_view text, size_t& i, const IntegerSigns& signs) {
  const std::u16string_view rest = text.substr(i);
  if (!signs.Negative.empty() && rest.starts_with(signs.Negative)) {
    i += signs.Negative.size();
    return -1;
  }
  if (!signs.Positive.empty() && rest.starts_with(signs.Positive)) {
    i += signs.Positive.size();
    return 1;
  }
  return 0;
}

int TakeSign(std::u16string_view text, size_t& i, const NumberFormatInfo& format) {
  return TakeSign(text, i, IntegerSigns{format.NegativeSign, format.PositiveSign});
}

namespace {

// ---- Writing ----------------------------------------------------------------

// The shortest round-trip digits of |value| and its decimal exponent:
// |value| = d1.d2...dn * 10^exponent.
template <class F>
void ShortestDigits(F magnitude, std::string& digits, int& exponent) {
  // The longest shortest-form double in scientific notation takes 24 characters, so to_chars
  // cannot run out of room and r.ec needs no check.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));
  const size_t e = text.find('e');
  digits.clear();
  // The point is dropped because its place is implied: 125 is written as 1.25e+02 and becomes
  // digits "125" with exponent 2.
  for (char c : text.substr(0, e))
    if (c != '.') digits.push_back(c);
  // to_chars writes "1e+17" / "5e-324"; from_chars reads that back exactly.
  const std::string_view exp = text.substr(e + 1);
  const bool negativeExp = exp[0] == '-';
  int value = 0;
  // to_chars puts a sign after the e in every case, so one character is skipped; from_chars would
  // refuse a leading plus.
  std::from_chars(exp.data() + 1, exp.data() + exp.size(), value);
  exponent = negativeExp ? -value : value;
}

// Widening char by char is right for ASCII alone; culture texts are appended to the UTF-16 string
// directly.
void Append(std::u16string& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<char16_t>(c));
}

// Picks between plain and exponent notation by the decimal exponent e of the shortest digits.
// limit is the e from which large numbers switch: with 17, 1e16 is written out in full and 1e17
// becomes 1E+17. At the small end 0.0001 stays plain and 0.00001 becomes 1E-05.
template <class F>
std::u16string General(F value, int limit, const NumberFormatInfo& format) {
  if (std::isnan(value)) return format.NaNSymbol;
  if (std::isinf(value)) return value > 0 ? format.PositiveInfinitySymbol : format.NegativeInfinitySymbol;
  std::u16string out;
  // signbit rather than value < 0, so that negative zero keeps its sign. NaN has returned by now,
  // so its sign bit does not show.
  if (std::signbit(value)) out = format.NegativeSign;
  if (value == 0) {
    out.push_back(u'0');
    return out;
  }
  std::string digits;
  int e = 0;
  ShortestDigits(std::fabs(value), digits, e);
  const int n = static_cast<int>(digits.size());
  if (e >= std::max(n, limit) || e <= -5) {
    out.push_back(static_cast<char16_t>(digits[0]));
    if (n > 1) {
      out += format.DecimalSeparator;
      Append(out, std::string_view(digits).substr(1));
    }
    out.push_back(u'E');
    out += e >= 0 ? format.PositiveSign : format.NegativeSign;
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) out.push_back(u'0');
    Append(out, std::to_string(magnitude));
  } else if (e >= 0) {
    const int whole = e + 1;
    // Zeros fill the places that the shortest digits do not reach: 1200 has digits "12" and e = 3,
    // so four places are written, the last two as 0.
    for (int i = 0; i < whole; ++i) out.push_back(i < n ? static_cast<char16_t>(digits[static_cast<size_t>(i)]) : u'0');
    if (n > whole) {
      out += format.DecimalSeparator;
      Append(out, std::string_view(digits).substr(static_cast<size_t>(whole)));
    }
  } else {
    out.push_back(u'0');
    out += format.DecimalSeparator;
    // The point is followed by -e - 1 zeros: 0.00125 has digits "125" and e = -3, which gives two
    // zeros before them.
    out.append(static_cast<size_t>(-e - 1), u'0');
    Append(out, digits);
  }
  return out;
}

// ---- The 96-bit coefficient ----------------------------------------------------

struct U96 {
  // The value is Limb[0] + Limb[1] * 2^32 + Limb[2] * 2^64, at most 79228162514264337593543950335.
  uint32_t Limb[3] = {0, 0, 0};  // low first

  bool IsZero() const { return Limb[0] == 0 && Limb[1] == 0 && Limb[2] == 0; }
  // this = this * 10 + digit; false (and unchanged) when it would not fit.
  bool MulAdd(uint32_t digit) {
    uint64_t carry = digit;
    // The product is built aside and copied once the last carry is known to be 0, which is what
    // leaves the number unchanged on failure.
    uint32_t next[3];
    for (int i = 0; i < 3; ++i) {
      const uint64_t cur = static_cast<uint64_t>(Limb[i]) * 10 + carry;
      next[i] = static_cast<uint32_t>(cur);
      carry = cur >> 32;
    }
    if (carry != 0) return false;
    for (int i = 0; i < 3; ++i) Limb[i] = next[i];
    return true;
  }
  // this = this / divisor; returns the remainder.
  uint32_t DivMod(uint32_t divisor) {
    uint64_t rem = 0;
    // Long division from the high limb down. The remainder is smaller than the divisor, so each
    // partial quotient fits in 32 bits. The divisor must not be 0.
    for (int i = 2; i >= 0; --i) {
      const uint64_t cur = (rem << 32) | Limb[i];
      Limb[i] = static_cast<uint32_t>(cur / divisor);
      rem = cur % divisor;
    }
    return static_cast<uint32_t>(rem);
  }
};

// Division by 10 yields the lowest digit first, hence the reversal at the end. The do-while writes
// one "0" for a zero coefficient; other values get no leading zeros.
std::string CoefficientDigits(const Decimal& d) {
  U96 c;
  c.Limb[0] = d.Lo;
  c.Limb[1] = d.Mid;
  c.Limb[2] = d.Hi;
  std::string reversed;
  do {
    reversed.push_back(static_cast<char>('0' + c.DivMod(10)));
  } while (!c.IsZero());
  return std::string(reversed.rbegin(), reversed.rend());
}

// ---- Reading ----------------------------------------------------------------

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A text of the float or decimal style, taken apart.
struct NumberParts {
  bool Negative = false;
  std::string IntegerDigits;   // without group separators, leading zeros kept
  std::string FractionDigits;  // after the decimal point
  bool HasExponent = false;
  bool ExponentNegative = false;
  // Kept as text because its length has no bound; ParseFloat clamps the value while converting it.
  std::string ExponentDigits;
};

// Walks i through the text once and fails if anything is left that the style does not allow. Float
// style permits an exponent, decimal style a trailing sign. With comma and point as separators,
// "-1,234.50e3" gives Negative, "1234", "50" and "3". After a false return the parts may be half
// filled and must not be used.
bool SplitNumber(std::u16string_view text, bool floatStyle, const NumberFormatInfo& format, NumberParts& parts) {
  // NULs count only at the very end.
  const size_t last = text.find_last_not_of(u'\0');
  if (last == std::u16string_view::npos) return false;
  text = text.substr(0, last + 1);
  size_t i = 0;
  while (i < text.size() && IsNumberWhiteSpace(text[i])) ++i;
  // No white space is skipped after the sign, so "- 5" is refused.
  const int leadingSign = TakeSign(text, i, format);
  parts.Negative = leadingSign < 0;
  // Integer digits, with group separators after the first digit.
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      parts.IntegerDigits.push_back(static_cast<char>(text[i]));
      ++i;
    } else if (!parts.IntegerDigits.empty() && !format.GroupSeparator.empty() &&
               text.substr(i).starts_with(format.GroupSeparator)) {
      // Where the separators stand is not checked: "1,,23" reads as 123. The group separator is
      // tried before the decimal one, so it wins after a digit if both are the same text.
      i += format.GroupSeparator.size();
    } else {
      break;
    }
  }
  if (!format.DecimalSeparator.empty() && text.substr(i).starts_with(format.DecimalSeparator)) {
    i += format.DecimalSeparator.size();
    while (i < text.size() && IsDigit(text[i])) parts.FractionDigits.push_back(static_cast<char>(text[i++]));
  }
  // One side of the point may be missing: "5." and ".5" pass, a lone "." does not.
  if (parts.IntegerDigits.empty() && parts.FractionDigits.empty()) return false;
  if (floatStyle && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    parts.HasExponent = true;
    parts.ExponentNegative = TakeSign(text, i, format) < 0;
    while (i < text.size() && IsDigit(text[i])) parts.ExponentDigits.push_back(static_cast<char>(text[i++]));
    // An e must be followed by digits: "1e" and "1e+" fail as a whole rather than reading as 1.
    if (parts.ExponentDigits.empty()) return false;
  }
  bool trailingSign = false;
  while (i < text.size()) {
    if (IsNumberWhiteSpace(text[i])) {
      ++i;
      continue;
    }
    // Decimal style: one sign among the trailing white space, when none led.
    if (floatStyle || leadingSign != 0 || trailingSign) return false;
    // "5-" and "5 -" both give -5 in decimal style, while "-5-" and "5--" are refused.
    const int sign = TakeSign(text, i, format);
    if (sign == 0) return false;
    trailingSign = true;
    parts.Negative = sign < 0;
  }
  return true;
}

// Folds ASCII letters only; every other code unit must match exactly.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

// Tried by ParseFloat once the text has failed as a number. A signed NaN is accepted and its sign
// dropped.
template <class F>
std::optional<F> SpecialWord(std::u16string_view text, const NumberFormatInfo& format) {
  const std::u16string_view t = Platform::Trim(text);
  if (EqualsIgnoringCase(t, format.PositiveInfinitySymbol) ||
      EqualsIgnoringCase(t, format.PositiveSign + format.PositiveInfinitySymbol))
    return std::numeric_limits<F>::infinity();
  if (EqualsIgnoringCase(t, format.NegativeInfinitySymbol)) return -std::numeric_limits<F>::infinity();
  if (EqualsIgnoringCase(t, format.NaNSymbol) || EqualsIgnoringCase(t, format.PositiveSign + format.NaNSymbol) ||
      EqualsIgnoringCase(t, format.NegativeSign + format.NaNSymbol))
    return std::numeric_limits<F>::quiet_NaN();
  return std::nullopt;
}

// Rebuilds the number as plain ASCII for from_chars, which knows nothing of cultures: "1,234.5"
// becomes "1234.5e0". None means a malformed text; a value out of range gives infinity or zero
// instead.
template <class F>
std::optional<F> ParseFloat(std::u16string_view text, const NumberFormatInfo& format) {
  NumberParts parts;
  if (!SplitNumber(text, true, format, parts)) return SpecialWord<F>(text, format);
  // The decimal exponent as written, clamped far beyond every finite result
  // so that an absurdly long exponent cannot overflow.
  int64_t exponent = 0;
  for (char c : parts.ExponentDigits) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > 100'000'000) exponent = 100'000'000;
  }
  if (parts.ExponentNegative) exponent = -exponent;
  // Counted over integer and fraction digits together. When all are zero, from_chars is skipped
  // and the result is 0 whatever the exponent.
  const size_t firstNonZero = (parts.IntegerDigits + parts.FractionDigits).find_first_not_of('0');
  F magnitude = 0;
  if (firstNonZero != std::string::npos) {
    std::string plain = parts.IntegerDigits.empty() ? std::string("0") : parts.IntegerDigits;
    if (!parts.FractionDigits.empty()) plain += "." + parts.FractionDigits;
    plain += "e" + std::to_string(exponent);
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Too large or too small for the kind: tell which by the position of
      // the first significant digit.
      const int64_t integerLength = static_cast<int64_t>(parts.IntegerDigits.size());
      // The power of ten of the first non-zero digit. For 0.005 the digits are 0005, so it is 0 +
      // 1 - 1 - 3 = -3.
      const int64_t scale = exponent + integerLength - 1 - static_cast<int64_t>(firstNonZero);
      // Values out of range lie far from 1 on either side, so the sign of scale decides: 1e400
      // becomes infinity, 1e-400 zero.
      magnitude = scale >= 0 ? std::numeric_limits<F>::infinity() : F{0};
    } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
      return std::nullopt;
    }
  }
  // Negating last lets "-0" give negative zero and a large negative number negative infinity.
  return parts.Negative ? -magnitude : magnitude;
}

}  // namespace

std::u16string FormatGeneral(double value, const NumberFormatInfo& format) { return General(value, 17, format); }
// Works on the float itself: 0.1f gives 0.1, where widening to double first would bring out extra
// digits.
std::u16string FormatGeneral(float value, const NumberFormatInfo& format) { return General(value, 9, format); }

// Trailing zeros of the coefficient are kept: 1250 with scale 2 is written 12.50.
std::u16string FormatDecimal(const Decimal& value, const NumberFormatInfo& format) {
  std::string digits = CoefficientDigits(value);
  const size_t scale = value.Scale;
  // Ensures a digit before the point: 5 with scale 3 is padded to "0005" and written 0.005.
  if (digits.size() < scale + 1) digits.insert(0, scale + 1 - digits.size(), '0');
  std::u16string out;
  // A zero gets no sign even when Negative is set, unlike the double and float forms.
  if (value.Negative && !(value.Lo == 0 && value.Mid == 0 && value.Hi == 0)) out = format.NegativeSign;
  Append(out, std::string_view(digits).substr(0, digits.size() - scale));
  if (scale > 0) {
    out += format.DecimalSeparator;
    Append(out, std::string_view(digits).substr(digits.size() - scale));
  }
  return out;
}

std::optional<double> ParseDouble(std::u16string_view text, const NumberFormatInfo& format) {
  return ParseFloat<double>(text, format);
}

// Read directly as a float, since going through double could round twice.
std::optional<float> ParseSingle(std::u16string_view text, const NumberFormatInfo& format) {
  return ParseFloat<float>(text, format);
}

// Keeps the scale as written, so "1.50" becomes 150 with scale 2. Digits beyond the precision are
// rounded away, but an integer part that does not fit gives none.
std::optional<Decimal> ParseDecimal(std::u16string_view text, const NumberFormatInfo& format) {
  NumberParts parts;
  if (!SplitNumber(text, false, format, parts)) return std::nullopt;
  constexpr int64_t kMaxScale = 28;
  // The significant digits and the scale they are written with.
  const std::string all = parts.IntegerDigits + parts.FractionDigits;
  // Leading zeros must not use up coefficient digits. A zero leaves significant empty and passes
  // the loop at once, keeping its scale up to 28.
  const size_t first = all.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? std::string() : all.substr(first);
  int64_t scale = static_cast<int64_t>(parts.FractionDigits.size());
  const int64_t length = static_cast<int64_t>(significant.size());
  // Keep as many leading digits as the scale limit allows, then fewer while
  // the coefficient does not fit in 96 bits; round once, half to even, from
  // the digits as written.
  int64_t keep = length - std::max<int64_t>(0, scale - kMaxScale);
  int64_t keptScale = std::min(scale, kMaxScale);
  // keep and keptScale fall together, one digit per round, and each round starts again from the
  // written digits. 7.9228162514264337593543950336 is one too large for 96 bits at scale 28, so it
  // becomes 7.922816251426433759354395034 at scale 27.
  for (;;) {
    U96 coefficient;
    bool fits = true;
    for (int64_t i = 0; i < keep && fits; ++i)
      fits = coefficient.MulAdd(static_cast<uint32_t>(significant[static_cast<size_t>(i)] - '0'));
    if (fits && keep < length) {
      // The dropped tail starts at significant[keep] (or with zeros when keep
      // is negative, which always rounds down).
      bool up = false;
      if (keep >= 0) {
        const char firstDropped = significant[static_cast<size_t>(keep)];
        const bool restNonZero = significant.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
        const bool odd = keep > 0 && (significant[static_cast<size_t>(keep) - 1] - '0') % 2 == 1;
        // A lone dropped 5 turns a last kept digit 3 into 4 but leaves a 2 alone; 51 rounds up in
        // both cases.
        up = firstDropped > '5' || (firstDropped == '5' && (restNonZero || odd));
      }
      if (up) {
        // Add one to the coefficient.
        U96 one = coefficient;
        uint64_t carry = 1;
        for (int i = 0; i < 3 && carry; ++i) {
          const uint64_t cur = static_cast<uint64_t>(one.Limb[i]) + carry;
          one.Limb[i] = static_cast<uint32_t>(cur);
          carry = cur >> 32;
        }
        // A carry out of the top limb means the coefficient was already the largest possible. At
        // scale 0 this ends in none, as for 79228162514264337593543950335.5; otherwise one digit
        // fewer is tried.
        if (carry != 0) fits = false;
        else coefficient = one;
      }
    }
    if (fits) {
      Decimal d;
      d.Lo = coefficient.Limb[0];
      d.Mid = coefficient.Limb[1];
      d.Hi = coefficient.Limb[2];
      // Set for a zero too: "-0" keeps its sign here, though FormatDecimal does not write it.
      d.Negative = parts.Negative;
      d.Scale = static_cast<uint8_t>(keptScale);
      return d;
    }
    if (keptScale == 0) return std::nullopt;  // the integer part alone is too large
    --keep;
    --keptScale;
  }
}

}  // namespace Ini::Detail
