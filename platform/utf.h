#pragma once
// The one place where text changes encoding. Inside the program text is
// UTF-16 (std::u16string); files, the console and HTTP speak bytes.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Decodes UTF-8. Every maximal subsequence that is not part of a well-formed
// sequence becomes one U+FFFD (the "maximal subpart" practice), so decoding
// never fails.
std::u16string Utf8ToUtf16(std::string_view bytes);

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

// Decodes single-byte ASCII: bytes 0x00..0x7F are U+0000..U+007F, every byte
// from 0x80 up becomes "?". One character per byte, nothing removed.
std::u16string AsciiToUtf16(std::string_view bytes);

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

// Removes White_Space characters from both ends.
std::u16string_view Trim(std::u16string_view text);

}  // namespace Platform
