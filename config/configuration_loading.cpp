// Loading a configuration from a file or from text in memory.

#include <string>

#include "config/configuration.h"
#include "config/configuration_reader.h"
#include "config/errors.h"
#include "config/text_encoding.h"
#include "platform/files.h"

namespace Ini {

Configuration Configuration::LoadFromFile(std::optional<std::u16string_view> filename,
                                          std::optional<TextEncoding> encoding) {
  if (!filename || filename->empty()) throw MissingArgumentException(u"filename");
  if (!Platform::FileExists(*filename))
    throw FileNotFoundException(u"Configuration file not found.", std::u16string(*filename));
  // Where the platform cannot refuse a file that another process holds open
  // for writing (POSIX has no share modes), it is read as it stands.
  std::u16string text;
  {
    // The bytes go as soon as they are decoded, before the model is built:
    // a large file is then never held three times over.
    const std::string bytes = Platform::ReadAllBytes(*filename);
    text = DecodeText(bytes, encoding);
  }
  // The elements point into the decoded text, which the read keeps.
  return ConfigurationReader::ReadFromText(std::move(text));
}

Configuration Configuration::LoadFromString(std::optional<std::u16string_view> source) {
  if (!source) throw MissingArgumentException(u"source");
  return ConfigurationReader::ReadFromString(*source);
}

}  // namespace Ini
