#pragma once
// The one place where text changes encoding. Inside the program text is
// UTF-16 (std::u16string); files, the console and HTTP speak bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// ---- UTF-16 code units and Unicode scalar values ----------------------------
// Every rule of the program that walks UTF-16 by scalar value, or writes
// UTF-8, takes these, so that a lone surrogate is read the same way
// everywhere. Inline: they sit in the inner loops of the encoders.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Returns whether c is a high (leading) surrogate, U+D800..U+DBFF.
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
// Returns whether c is a low (trailing) surrogate, U+DC00..U+DFFF.
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Returns whether c is a surrogate of either kind.
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Returns the scalar value of a high surrogate followed by a low one.
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

// One scalar value read from UTF-16 and the code units it took (1 or 2).
struct ScalarAt {
  char32_t Value;
  size_t Units;
};

// Returns the scalar value that starts at text[i] (i < text.size()): a high
// surrogate followed by a low one is one scalar of two units; a surrogate
// that is not part of such a pair is U+FFFD, one unit.
constexpr ScalarAt NextScalar(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if (!IsSurrogate(c)) return {c, 1};
  if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
    return {CombineSurrogates(c, text[i + 1]), 2};
  return {kReplacementCharacter, 1};
}

// Writes the UTF-8 bytes of a scalar value (at most four) at out and returns
// the end of what it wrote.
constexpr char* PutUtf8(char* out, char32_t scalar) {
  if (scalar < 0x80) {
    *out++ = static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    *out++ = static_cast<char>(0xC0 | (scalar >> 6));
    *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (scalar >> 12));
    *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (scalar >> 18));
    *out++ = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
  }
  return out;
}

// Appends the UTF-8 bytes of a scalar value to out.
inline void AppendUtf8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
    return;
  }
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, scalar));
}

// ---- Whole texts ------------------------------------------------------------

// Decodes UTF-8. Every maximal subsequence that is not part of a well-formed
// sequence becomes one U+FFFD (the "maximal subpart" practice), so decoding
// never fails.
std::u16string Utf8ToUtf16(std::string_view bytes);
// The same into out, which has room for bytes.size() code units (no byte
// gives more than one); returns the number of code units written. A text
// cut at an ASCII character, or where TrimUtf8 cut it, decodes as that part
// of the whole text decodes.
size_t Utf8ToUtf16(std::string_view bytes, char16_t* out);

// Encodes UTF-16 as UTF-8. A surrogate code unit that is not part of a
// high-low pair is written as U+FFFD, so encoding never fails.
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes UTF-16 code units from little-endian (or big-endian) bytes. An odd
// trailing byte becomes U+FFFD. Surrogates are kept as they stand.
std::u16string Utf16LeToUtf16(std::string_view bytes);
std::u16string Utf16BeToUtf16(std::string_view bytes);

// Replaces every surrogate code unit that is not part of a high-low pair with
// U+FFFD, so the result is well-formed UTF-16.
std::u16string ReplaceUnpairedSurrogates(std::u16string_view text);

// Decodes a fixed-width UTF-16LE text field padded with NULs: every
// surrogate code unit that is not part of a high-low pair becomes U+FFFD,
// then every U+0000 is removed, wherever it stands (so a NUL between a high
// and a low surrogate leaves both unpaired). Gives the same text as
// Utf16LeToUtf16, ReplaceUnpairedSurrogates and the removal of the NULs in
// turn, in one pass and with one allocation at most.
std::u16string Utf16LeFieldToUtf16(std::string_view bytes);

// The widest field that Utf16LeFieldToUnits takes.
inline constexpr size_t kWidestFieldUnits = 64;

// Decodes a field as Utf16LeFieldToUtf16 does, for an even number of bytes
// up to 2 * kWidestFieldUnits, into out (room for bytes.size() / 2 code
// units), without allocating. Returns the number of code units of the text,
// which starts at out; the rest of the room is scratch.
size_t Utf16LeFieldToUnits(std::string_view bytes, char16_t* out);

// Decodes single-byte ASCII: bytes 0x00..0x7F are U+0000..U+007F, every byte
// from 0x80 up becomes "?". One character per byte, nothing removed.
std::u16string AsciiToUtf16(std::string_view bytes);
// The same into out, which has room for bytes.size() code units.
void AsciiToUnits(std::string_view bytes, char16_t* out);

// Decodes UTF-32 bytes; values that are not scalar values, and a trailing
// group of fewer than four bytes, become U+FFFD.
std::u16string Utf32LeToUtf16(std::string_view bytes);
std::u16string Utf32BeToUtf16(std::string_view bytes);

// Decodes a whole text by the byte-order mark at its start (UTF-8, UTF-16LE,
// UTF-16BE, UTF-32LE, UTF-32BE), which is dropped; without one, as UTF-8.
std::u16string DecodeByByteOrderMark(std::string_view bytes);

// Decodes bytes in a character set named as a MIME charset ("utf-8",
// "iso-8859-1", "windows-1252", "utf-16", ...; letter case ignored). A
// byte-order mark of that same encoding at the start is dropped; bytes that
// are not valid in it become U+FFFD. "utf-16" and "utf-32" without an order
// mean little-endian. Returns std::nullopt for a charset the system does not
// know.
std::optional<std::u16string> DecodeCharset(std::string_view bytes, std::string_view charset);

// Shorthand for ASCII literals and test texts.
inline std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// Unicode White_Space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsWhiteSpace(char16_t c);

// Returns whether c is ASCII white space: a space, or tab to carriage
// return. One test against a bit set, as this sits in every trim.
constexpr bool IsAsciiBlank(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u <= 0x20 && ((uint64_t{0x100003E00} >> u) & 1) != 0;
}

// Removes White_Space characters from both ends.
std::u16string_view Trim(std::u16string_view text);
// The same for UTF-8 bytes: removes, from both ends, the byte forms of
// White_Space characters; what is left decodes as the trimmed text would.
std::string_view TrimUtf8Edges(std::string_view text);
inline std::string_view TrimUtf8(std::string_view text) {
  // ASCII blanks are removed here; a byte of a longer form at either end
  // (the rare case) is left to the full rule.
  size_t b = 0, e = text.size();
  while (b < e && IsAsciiBlank(text[b])) ++b;
  while (e > b && IsAsciiBlank(text[e - 1])) --e;
  if (b < e && (static_cast<unsigned char>(text[b]) >= 0x80 || static_cast<unsigned char>(text[e - 1]) >= 0x80))
    return TrimUtf8Edges(text.substr(b, e - b));
  return text.substr(b, e - b);
}

}  // namespace Platform
