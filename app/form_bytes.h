#pragma once
// How each byte travels in a form ("application/x-www-form-urlencoded"): the
// unreserved ASCII characters as they are, a blank as "+", every other byte
// as "%XX" (upper-case hexadecimal). Shared by the form encoder and by the
// JSON writer that writes its text straight into that form.

#include <cstring>

namespace Quorvik {

// Up to three characters, padded to four so that one fixed-size copy writes
// any of them, and how many count.
struct FormByte {
  char Chars[4] = {};
  unsigned char Length = 0;
};

inline constexpr auto kFormBytes = [] {
  struct Table {
    FormByte entry[256] = {};
  } t;
  constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned b = 0; b < 256; ++b) {
    FormByte& f = t.entry[b];
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                            b == '.' || b == '_' || b == '~';
    if (unreserved) {
      f.Chars[0] = static_cast<char>(b);
      f.Length = 1;
    } else if (b == ' ') {
      f.Chars[0] = '+';
      f.Length = 1;
    } else {
      f.Chars[0] = '%';
      f.Chars[1] = kHex[b >> 4];
      f.Chars[2] = kHex[b & 0xF];
      f.Length = 3;
    }
  }
  return t;
}();

// Writes the form of one byte at out, which has room for four bytes (one
// more than the form takes), and returns the end of the form.
inline char* PutFormByte(char* out, unsigned char byte) {
  const FormByte& f = kFormBytes.entry[byte];
  std::memcpy(out, f.Chars, 4);
  return out + f.Length;
}

}  // namespace Quorvik
