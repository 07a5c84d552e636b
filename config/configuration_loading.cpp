// Loading a configuration from a file or from text in memory.

#include <string>

#include "config/configuration.h"
#include "config/configuration_reader.h"
#include "config/errors.h"
#include "config/text_encoding.h"
#include "platform/files.h"
#include "platform/hot_path.h"

namespace Ini {

QUORVIK_HOT_PATH Configuration Configuration::LoadFromFile(std::optional<std::u16string_view> filename,
                                                           std::optional<TextEncoding> encoding) {
  if (!filename || filename->empty()) throw MissingArgumentException(u"filename");
  // Where the platform cannot refuse a file that another process holds open
  // for writing (POSIX has no share modes), it is read as it stands.
  std::string bytes;
  if (!Platform::ReadFileIfExists(*filename, bytes))
    throw FileNotFoundException(u"Configuration file not found.", std::u16string(*filename));
  // A UTF-8 file is read from its bytes, whose names, values and comments
  // alone are decoded; the bytes, done with line by line, take the first of
  // them. Another encoding is decoded whole, the bytes let go before the
  // text is read.
  if (const std::optional<size_t> start = Utf8TextStart(bytes, encoding))
    return ConfigurationReader::ReadFromUtf8(std::move(bytes), *start);
  std::u16string text = DecodeText(bytes, encoding);
  std::string().swap(bytes);
  return ConfigurationReader::ReadFromText(std::move(text));
}

Configuration Configuration::LoadFromString(std::optional<std::u16string_view> source) {
  if (!source) throw MissingArgumentException(u"source");
  return ConfigurationReader::ReadFromString(*source);
}

}  // namespace Ini
