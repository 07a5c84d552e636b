#pragma once
// Decoding of configuration files: the byte-order mark at the start of a
// file chooses its encoding; without one the caller's encoding (UTF-8 by
// default) decodes it.

#include <optional>
#include <string>
#include <string_view>

namespace Ini {

// The encodings a caller can name for a configuration file.
enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Utf32LittleEndian, Utf32BigEndian };

// Returns the text of a file's bytes; never fails. When the given encoding's
// own byte-order mark starts the bytes, it is skipped and that encoding
// decodes the rest. Otherwise a byte-order mark at the start chooses the
// decoding and is dropped: EF BB BF UTF-8, FF FE 00 00 UTF-32 LE, FF FE
// UTF-16 LE, FE FF UTF-16 BE, 00 00 FE FF UTF-32 BE. Without a mark the given
// encoding, UTF-8 when none is given, decodes the bytes. Bytes that do not
// decode become U+FFFD (under UTF-8 one per maximal invalid subsequence).
std::u16string DecodeText(std::string_view bytes, std::optional<TextEncoding> encoding = std::nullopt);

// Returns where the text begins in the bytes (0, or 3 after the UTF-8 mark)
// when DecodeText would decode them as UTF-8; none when another encoding
// decodes them. Raises nothing.
std::optional<size_t> Utf8TextStart(std::string_view bytes, std::optional<TextEncoding> encoding = std::nullopt);

}  // namespace Ini
