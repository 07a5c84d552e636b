#include "platform/utf.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/hot_path.h"
#include "platform/utf_short.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {
namespace {

constexpr char16_t kReplacement = kReplacementCharacter;

// Writes the UTF-16 code units of a scalar value (one or two) at o and
// returns the end of what it wrote.
inline char16_t* PutUtf16(char16_t* o, uint32_t cp) {
  if (cp < 0x10000) {
    *o++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return o;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  char16_t units[2];
  out.append(units, PutUtf16(units, cp));
}

// Decodes the sequence that begins with the non-ASCII byte p[0], of the
// rest bytes left, into o (advanced past what it writes). Returns the bytes
// consumed: the whole sequence, or the maximal invalid subsequence, which
// becomes one replacement character.
inline size_t DecodeSequence(const unsigned char* p, size_t rest, char16_t*& o) {
  const uint8_t b0 = p[0];
  // Length and the allowed range of the second byte (which rules out
  // overlong forms, surrogates and values above U+10FFFF).
  size_t len = 0;
  uint8_t lo = 0x80, hi = 0xBF;
  uint32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *o++ = kReplacement;
    return 1;
  }
  size_t j = 1;
  for (; j < len; ++j) {
    if (j >= rest) break;
    const uint8_t b = p[j];
    const uint8_t min = j == 1 ? lo : 0x80;
    const uint8_t max = j == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (j != len) {
    // The bytes consumed so far form one maximal invalid subsequence.
    *o++ = kReplacement;
    return j;
  }
  o = PutUtf16(o, cp);
  return len;
}

}  // namespace

QUORVIK_HOT_PATH std::u16string Utf8ToUtf16(std::string_view bytes) {
  // No input byte gives more than one code unit (a four-byte sequence gives
  // two), so the result is written into a buffer of the input's length and
  // cut to size once: no growth, no per-character bounds test.
  std::u16string out(bytes.size(), u'\0');
  out.resize(Utf8ToUtf16(bytes, out.data()));
  return out;
}

QUORVIK_HOT_PATH size_t Utf8ToUtf16(std::string_view bytes, char16_t* out) {
  char16_t* o = out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  // A short text (a name, a value): when it is all ASCII, as most are,
  // it is widened without a loop.
  if (WidenShortAscii(bytes.data(), n, out)) return n;
  if (n < 16) {
    while (i < n) {
      if (p[i] < 0x80) *o++ = p[i++];
      else i += DecodeSequence(p + i, n - i, o);
    }
    return static_cast<size_t>(o - out);
  }
  while (i < n) {
    // Runs of ASCII, the bulk of most texts, sixteen bytes at a time where
    // the processor can widen them in one step, else eight.
#if defined(__SSE2__)
    while (i + 16 <= n) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(chunk) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(chunk, zero));
      o += 16;
      i += 16;
    }
#endif
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      for (size_t k = 0; k < 8; ++k) o[k] = p[i + k];
      o += 8;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      // ASCII too short for the loops above (the tail of a run, or the
      // whole of a short text such as a name) goes one byte at a time.
      do {
        *o++ = p[i++];
      } while (i < n && n - i < 8 && p[i] < 0x80);
      continue;
    }
    i += DecodeSequence(p + i, n - i, o);
  }
  return static_cast<size_t>(o - out);
}

QUORVIK_HOT_PATH std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Runs of ASCII (most of a console's text) are narrowed in one loop.
    size_t run = i;
    while (run < text.size() && text[run] < 0x80) ++run;
    if (run > i) {
      const size_t at = out.size();
      out.resize(at + (run - i));
      char* const to = out.data() + at;
      for (size_t k = 0; k < run - i; ++k) to[k] = static_cast<char>(text[i + k]);
      i = run;
      continue;
    }
    const ScalarAt scalar = NextScalar(text, i);
    AppendUtf8(out, scalar.Value);
    i += scalar.Units;
  }
  return out;
}

namespace {

std::u16string Utf16Bytes(std::string_view bytes, bool little) {
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint8_t a = static_cast<uint8_t>(bytes[i]);
    const uint8_t b = static_cast<uint8_t>(bytes[i + 1]);
    // The bytes 41 00 give U+0041 when little, U+4100 otherwise.
    out.push_back(static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b)));
  }
  if (i < bytes.size()) out.push_back(kReplacement);
  return out;
}

std::u16string Utf32Bytes(std::string_view bytes, bool little) {
  std::u16string out;
  out.reserve(bytes.size() / 4 + 1);
  size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const uint32_t b = static_cast<uint8_t>(bytes[i + static_cast<size_t>(little ? 3 - k : k)]);
      v = (v << 8) | b;
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = kReplacement;
    AppendCodePoint(out, v);
  }
  if (i < bytes.size()) out.push_back(kReplacement);
  return out;
}

}  // namespace

std::u16string Utf16LeToUtf16(std::string_view bytes) { return Utf16Bytes(bytes, true); }
std::u16string Utf16BeToUtf16(std::string_view bytes) { return Utf16Bytes(bytes, false); }
std::u16string Utf32LeToUtf16(std::string_view bytes) { return Utf32Bytes(bytes, true); }
std::u16string Utf32BeToUtf16(std::string_view bytes) { return Utf32Bytes(bytes, false); }

namespace {

// The marks of a field's code units, bit i for unit i (units up to 64).
struct FieldMarks {
  uint64_t Nul = 0;        // the unit is U+0000
  uint64_t Surrogate = 0;  // the unit is a surrogate of either kind
};

// Copies the units of a little-endian field of at most 64 code units to out
// and marks them.
FieldMarks CopyAndMarkField(const char* bytes, size_t units, char16_t* out) {
  FieldMarks marks;
  size_t i = 0;
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    // Sixteen units at a time: their bytes go to out as they are, and one
    // comparison each gives the NULs and the surrogates.
    const __m128i zero = _mm_setzero_si128();
    const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    for (; i + 16 <= units; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), b);
      const auto mask = [](__m128i x, __m128i y) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(x, y))));
      };
      marks.Nul |= mask(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)) << i;
      marks.Surrogate |= mask(_mm_cmpeq_epi16(_mm_and_si128(a, surrogateBits), surrogate),
                              _mm_cmpeq_epi16(_mm_and_si128(b, surrogateBits), surrogate))
                         << i;
    }
  }
#endif
  for (; i < units; ++i) {
    const char16_t c =
        static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    out[i] = c;
    marks.Nul |= static_cast<uint64_t>(c == 0) << i;
    marks.Surrogate |= static_cast<uint64_t>(IsSurrogate(c)) << i;
  }
  return marks;
}

}  // namespace

size_t Utf16LeFieldToUnits(std::string_view bytes, char16_t* out) {
  const size_t units = bytes.size() / 2;
  const FieldMarks marks = CopyAndMarkField(bytes.data(), units, out);
  // The common field: text without surrogates, then nothing but padding,
  // which is already in place.
  const uint64_t all = units == 64 ? ~uint64_t{0} : (uint64_t{1} << units) - 1;
  if (marks.Surrogate == 0 && (marks.Nul == 0 || (marks.Nul | (marks.Nul - 1)) == all)) {
    return marks.Nul == 0 ? units : static_cast<size_t>(std::countr_zero(marks.Nul));
  }
  // Any other field, unit by unit, compacted in place (what is written never
  // passes what is read): pairs are judged before the NULs go.
  const std::u16string_view field(out, units);
  size_t n = 0;
  for (size_t i = 0; i < units;) {
    if (out[i] == 0) {
      ++i;
      continue;
    }
    const ScalarAt scalar = NextScalar(field, i);
    if (scalar.Units == 2) {
      out[n++] = out[i];
      out[n++] = out[i + 1];
    } else {
      out[n++] = static_cast<char16_t>(scalar.Value);
    }
    i += scalar.Units;
  }
  return n;
}

std::u16string Utf16LeFieldToUtf16(std::string_view bytes) {
  // The database's widest field is 64 code units; anything wider, or an odd
  // byte count, takes the general steps.
  if (bytes.size() % 2 != 0 || bytes.size() / 2 > kWidestFieldUnits) {
    std::u16string text = ReplaceUnpairedSurrogates(Utf16LeToUtf16(bytes));
    std::erase(text, u'\0');
    return text;
  }
  char16_t out[kWidestFieldUnits];
  return std::u16string(out, Utf16LeFieldToUnits(bytes, out));
}

std::u16string ReplaceUnpairedSurrogates(std::u16string_view text) {
  std::u16string out(text);
  const size_t n = out.size();
  for (size_t i = 0; i < n;) {
    const ScalarAt scalar = NextScalar(out, i);
    if (scalar.Units == 1) out[i] = static_cast<char16_t>(scalar.Value);
    i += scalar.Units;
  }
  return out;
}

void AsciiToUnits(std::string_view bytes, char16_t* out) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    out[i] = b < 0x80 ? b : u'?';
  }
}

std::u16string AsciiToUtf16(std::string_view bytes) {
  std::u16string out(bytes.size(), u'?');
  AsciiToUnits(bytes, out.data());
  return out;
}

QUORVIK_HOT_PATH bool IsWhiteSpace(char16_t c) {
  // Most characters of a text lie from U+0021 to U+0084, none of which is
  // white space: one test settles them.
  if (c > 0x20 && c < 0x85) return false;
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

QUORVIK_HOT_PATH std::u16string_view Trim(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsWhiteSpace(text[b])) ++b;
  while (e > b && IsWhiteSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

namespace {

// The length of the White_Space character encoded at p (a, the bytes
// before end), or 0 when none starts there. Every such character above
// U+0020 has a form of two or three bytes; their lead bytes always begin a
// sequence, so a form found here is one that the decoder reads as a whole.
inline size_t WhiteSpaceAt(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = *p;
  if (b < 0x80) return b == 0x20 || (b >= 0x09 && b <= 0x0D) ? 1 : 0;
  if (b == 0xC2) return end - p >= 2 && (p[1] == 0x85 || p[1] == 0xA0) ? 2 : 0;
  if (b < 0xE1 || b > 0xE3 || end - p < 3) return 0;
  const char16_t c = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  return (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && IsWhiteSpace(c) ? 3 : 0;
}

}  // namespace

QUORVIK_HOT_PATH std::string_view TrimUtf8Edges(std::string_view text) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* e = b + text.size();
  // ASCII blanks one test each; a longer form only where a byte of one is.
  auto asciiSpace = [](unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); };
  while (b < e) {
    if (asciiSpace(*b)) {
      ++b;
    } else {
      const size_t n = *b < 0x80 ? 0 : WhiteSpaceAt(b, e);
      if (n == 0) break;
      b += n;
    }
  }
  while (e > b) {
    const unsigned char last = e[-1];
    if (asciiSpace(last)) {
      --e;
    } else if (last < 0x80) {
      break;
    } else if (e - b >= 2 && WhiteSpaceAt(e - 2, e) == 2) {
      e -= 2;
    } else if (e - b >= 3 && WhiteSpaceAt(e - 3, e) == 3) {
      e -= 3;
    } else {
      break;
    }
  }
  return {reinterpret_cast<const char*>(b), static_cast<size_t>(e - b)};
}

std::u16string DecodeByByteOrderMark(std::string_view bytes) {
  // substr stops at the end of the input, so input shorter than the mark simply does not match.
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return Utf8ToUtf16(bytes.substr(3));
  // UTF-32LE before UTF-16LE: its mark begins with UTF-16LE's.
  if (starts("\xFF\xFE\x00\x00"sv)) return Utf32LeToUtf16(bytes.substr(4));
  if (starts("\xFF\xFE"sv)) return Utf16LeToUtf16(bytes.substr(2));
  if (starts("\xFE\xFF"sv)) return Utf16BeToUtf16(bytes.substr(2));
  // The sv suffix keeps the NULs in the mark; as a plain C string it would be empty and match
  // everything.
  if (starts("\x00\x00\xFE\xFF"sv)) return Utf32BeToUtf16(bytes.substr(4));
  return Utf8ToUtf16(bytes);
}

}  // namespace Platform
