// Arbitrary bytes through the decoding front end and the configuration
// reader, then through the text form and back: every input must give a
// configuration or one of the library's errors, never a crash. Any other
// exception escapes and is reported as a failure.
//
// The first byte chooses the path: its low three bits the decoding (0 the
// default with byte-order-mark detection, 1 to 5 a given encoding, 6 raw
// UTF-16 code units, 7 UTF-8 without mark detection), its high bits the
// library-wide flags and the comment characters.
//
// The same bytes are also read as a file's are, from the bytes themselves
// (names, values and comments decoded one by one, searches reading on past
// a line's end): that read must give exactly what reading the decoded text
// gives, errors included, or the target stops.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_dump.h"
#include "config/configuration_reader.h"
#include "config/errors.h"
#include "config/text_encoding.h"
#include "platform/utf.h"

namespace {

std::u16string Decode(uint8_t mode, std::string_view bytes) {
  switch (mode & 7) {
    case 0: return Ini::DecodeText(bytes);
    case 1: return Ini::DecodeText(bytes, Ini::TextEncoding::Utf8);
    case 2: return Ini::DecodeText(bytes, Ini::TextEncoding::Utf16LittleEndian);
    case 3: return Ini::DecodeText(bytes, Ini::TextEncoding::Utf16BigEndian);
    case 4: return Ini::DecodeText(bytes, Ini::TextEncoding::Utf32LittleEndian);
    case 5: return Ini::DecodeText(bytes, Ini::TextEncoding::Utf32BigEndian);
    case 6: {
      // Code units as they come, lone surrogates included.
      std::u16string text;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
      return text;
    }
    default: return Platform::Utf8ToUtf16(bytes);
  }
}

void ApplyFlags(uint8_t mode) {
  Ini::Configuration::SkipInlineComments() = mode & 0x08;
  Ini::Configuration::SkipPreComments() = mode & 0x10;
  Ini::Configuration::WriteRawValues() = mode & 0x20;
  Ini::Configuration::SpacesAroundEquals() = mode & 0x40;
  // Comment characters that collide with the syntax reach the odd corners.
  if (mode & 0x80) Ini::Configuration::CommentChars() = {u'#', u';', u'"', u'[', u']', u'=', u'\\'};
  else Ini::Configuration::CommentChars() = {u'#', u';'};
}

// Writes every element's text form, reads the result back, and writes that
// again; the text form and the values of every element are touched on the way.
void Exercise(const Ini::Configuration& configuration, int depth) {
  std::u16string written;
  for (const auto& section : configuration) {
    written += section->ToString();
    written += u"\r\n";
    for (const auto& setting : *section) {
      written += setting->ToString();
      written += u"\r\n";
      (void)setting->ArraySize();
      try {
        (void)setting->StringValue();
      } catch (const Ini::InvalidOperationException&) {
      }
    }
  }
  if (depth > 0) return;
  try {
    Exercise(Ini::Configuration::LoadFromString(written), depth + 1);
  } catch (const Ini::Exception&) {
  }
}

void CompareByteRead(std::string_view bytes) {
  const std::optional<size_t> start = Ini::Utf8TextStart(bytes);
  if (!start) return;  // another encoding's mark: decoded whole, as before
  const std::string fromText =
      TestSupport::OutcomeOf([&] { return Ini::Configuration::LoadFromString(Ini::DecodeText(bytes)); });
  const std::string fromBytes =
      TestSupport::OutcomeOf([&] { return Ini::ConfigurationReader::ReadFromUtf8(std::string(bytes), *start); });
  if (fromText != fromBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ApplyFlags(mode);
  try {
    Exercise(Ini::Configuration::LoadFromString(Decode(mode, bytes)), 0);
  } catch (const Ini::Exception&) {
    // A parse error or the missing-argument error of an empty head name.
  }
  CompareByteRead(bytes);
  ApplyFlags(0);
  return 0;
}
