/*
 * Chooses the encoding of a byte text by its leading mark, or takes the given one (UTF-8 by
 * default) when no mark is found. DecodeText drops the mark and decodes the rest to UTF-16.
 * Utf8TextStart makes the same choice without decoding and returns the offset of the text when it
 * is UTF-8. A change to the order of detection in one must be made in the other too.
 */
#include "config/text_encoding.h"

#include "platform/hot_path.h"
#include "platform/utf.h"

namespace Ini {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF"sv;
constexpr std::string_view kUtf16LeMark = "\xFF\xFE"sv;
constexpr std::string_view kUtf16BeMark = "\xFE\xFF"sv;
// The sv suffix keeps the zero bytes. Built from a plain character pointer, the view would end at
// the first zero and equal the UTF-16 LE mark.
constexpr std::string_view kUtf32LeMark = "\xFF\xFE\x00\x00"sv;
constexpr std::string_view kUtf32BeMark = "\x00\x00\xFE\xFF"sv;

QUORVIK_HOT_PATH std::string_view MarkOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return kUtf8Mark;
    case TextEncoding::Utf16LittleEndian: return kUtf16LeMark;
    case TextEncoding::Utf16BigEndian: return kUtf16BeMark;
    case TextEncoding::Utf32LittleEndian: return kUtf32LeMark;
    case TextEncoding::Utf32BigEndian: return kUtf32BeMark;
  }
  return {};
}

QUORVIK_HOT_PATH std::u16string Decode(std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return Platform::Utf8ToUtf16(bytes);
    case TextEncoding::Utf16LittleEndian: return Platform::Utf16LeToUtf16(bytes);
    case TextEncoding::Utf16BigEndian: return Platform::Utf16BeToUtf16(bytes);
    case TextEncoding::Utf32LittleEndian: return Platform::Utf32LeToUtf16(bytes);
    case TextEncoding::Utf32BigEndian: return Platform::Utf32BeToUtf16(bytes);
  }
  return Platform::Utf8ToUtf16(bytes);
}

}  // namespace

QUORVIK_HOT_PATH std::u16string DecodeText(std::string_view bytes, std::optional<TextEncoding> encoding) {
  const TextEncoding given = encoding.value_or(TextEncoding::Utf8);
  // The given encoding's own mark wins, so that a UTF-16 LE file whose text
  // begins with U+0000 is not taken for UTF-32 LE.
  if (bytes.starts_with(MarkOf(given))) return Decode(bytes.substr(MarkOf(given).size()), given);
  // The longer UTF-32 LE mark must be tested before the UTF-16 LE mark that
  // it begins with.
  static constexpr TextEncoding kDetectOrder[] = {TextEncoding::Utf8, TextEncoding::Utf32LittleEndian,
                                                  TextEncoding::Utf16LittleEndian, TextEncoding::Utf16BigEndian,
                                                  TextEncoding::Utf32BigEndian};
  // With UTF-8 given, the bytes FF FE 41 00 fail the first two marks, match UTF-16 LE and decode
  // from offset 2 to "A".
  for (TextEncoding candidate : kDetectOrder)
    if (bytes.starts_with(MarkOf(candidate))) return Decode(bytes.substr(MarkOf(candidate).size()), candidate);
  return Decode(bytes, given);
}

QUORVIK_HOT_PATH std::optional<size_t> Utf8TextStart(std::string_view bytes, std::optional<TextEncoding> encoding) {
  const TextEncoding given = encoding.value_or(TextEncoding::Utf8);
  // The same choice as DecodeText's, in the same order.
  if (bytes.starts_with(MarkOf(given))) {
    if (given == TextEncoding::Utf8) return MarkOf(given).size();
    return std::nullopt;
  }
  // Matters when another encoding was given: a UTF-8 mark overrides it, and the text starts at
  // offset 3.
  if (bytes.starts_with(kUtf8Mark)) return kUtf8Mark.size();
  for (TextEncoding candidate : {TextEncoding::Utf32LittleEndian, TextEncoding::Utf16LittleEndian,
                                 TextEncoding::Utf16BigEndian, TextEncoding::Utf32BigEndian})
    if (bytes.starts_with(MarkOf(candidate))) return std::nullopt;
  // Offset 0 is a real answer, unmarked UTF-8 from the first byte, and differs from none.
  if (given == TextEncoding::Utf8) return 0;
  return std::nullopt;
}

}  // namespace Ini
