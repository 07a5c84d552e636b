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
  std::u16string text = DecodeText(bytes, encoding);
  // The elements point into the decoded text, which the read keeps. The
  // bytes are not needed once decoded: their memory, in use already, takes
  // the first elements, so a large file is never held three times over.
  return ConfigurationReader::ReadFromText(std::move(text), std::move(bytes));
}

Configuration Configuration::LoadFromString(std::optional<std::u16string_view> source) {
  if (!source) throw MissingArgumentException(u"source");
  return ConfigurationReader::ReadFromString(*source);
}

}  // namespace Ini
