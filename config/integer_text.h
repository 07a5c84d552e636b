#pragma once
// The one grammar of integer texts. The INI library's integer converters and
// the uploader's progress file read integers alike: optional white space (tab
// to carriage return, blank), at most one sign right before the digits, one
// or more ASCII digits, optional white space, and nothing after that but NUL
// characters. They differ only in which texts count as signs.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace Ini {

// One culture's two sign texts. An empty sign text never matches.
struct IntegerSigns {
  std::u16string_view Negative;
  std::u16string_view Positive;
};

// The sign and digits of a well-formed integer text.
struct IntegerText {
  bool Negative = false;
  // The value of the digits; 0 when they overflow.
  uint64_t Magnitude = 0;
  // The digits exceed 64 bits: the text is well formed but outside the
  // range of every integer type.
  bool Overflow = false;

  // Returns the number as a T, or none when it lies outside T's range (no
  // wrapping, no clamping). A negative sign before nothing but zeros gives
  // 0 in every type, the unsigned ones included.
  template <class T>
  std::optional<T> To() const {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8);
    if (Overflow) return std::nullopt;
    if (Negative && Magnitude != 0) {
      if constexpr (std::is_signed_v<T>) {
        // |min| = max + 1, compared without forming -min.
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1;
        if (Magnitude > limit) return std::nullopt;
        return static_cast<T>(-static_cast<int64_t>(Magnitude - 1) - 1);
      } else {
        return std::nullopt;
      }
    }
    if (Magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(Magnitude);
  }
};

// Returns the sign and digits of the text, or none when the text has
// another form (the empty text included). At the sign's place the pairs are
// tried in order, each negative sign before its positive one; the first
// that stands there is taken. Raises nothing.
std::optional<IntegerText> ParseIntegerText(std::u16string_view text, std::span<const IntegerSigns> signs);

}  // namespace Ini
