#pragma once
// The decoder's fast path for a short all-ASCII text (a name, a value), kept
// inline for the loops that decode many such pieces one after another.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

// Writes the n bytes at p as n UTF-16 code units at out and returns true
// when n is at most 32 and every byte is ASCII; otherwise returns false
// having written nothing. The text is widened in two
// overlapping steps of its first and last bytes (sixteen, eight, four or
// one), so that no loop runs over its characters and nothing past out + n
// is written.
inline bool WidenShortAscii(const char* p, size_t n, char16_t* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  if (n > 16) {
    if (n > 32) return false;
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    if (_mm_movemask_epi8(_mm_or_si128(head, tail)) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(head, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(head, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), _mm_unpacklo_epi8(tail, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), _mm_unpackhi_epi8(tail, zero));
    return true;
  }
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    if (((head | tail) & 0x8080808080808080ull) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8),
                     _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8)), zero));
    return true;
  }
  if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    if (((head | tail) & 0x80808080u) != 0) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(head)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tail)), zero));
    return true;
  }
#else
  if (n >= 4) return false;
#endif
  if (n == 0) return true;
  // The first, middle and last byte are every byte of a text this short.
  const unsigned char first = static_cast<unsigned char>(p[0]), middle = static_cast<unsigned char>(p[n / 2]),
                      last = static_cast<unsigned char>(p[n - 1]);
  if ((first | middle | last) >= 0x80) return false;
  out[0] = first;
  out[n / 2] = middle;
  out[n - 1] = last;
  return true;
}

}  // namespace Platform
