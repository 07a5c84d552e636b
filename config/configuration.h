#pragma once
// Ini::Configuration: the library-wide settings and the converter map
// (process-wide), and a parsed configuration: an ordered list of sections.

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/converters.h"
#include "config/culture.h"
#include "config/element_list.h"
#include "config/section.h"
#include "config/text_encoding.h"
#include "config/value.h"

namespace Ini {

class Configuration {
 public:
  // ---- Library-wide settings --------------------------------------------
  // Set to their defaults once per process before the first use of any of
  // them (also when several threads arrive at once) and read without a lock
  // afterwards. The writable ones may be changed by a caller (the tests do);
  // nothing in the library or the program changes them, and a change is not
  // safe while another thread uses the library.

  // The copy of the invariant culture by which numbers and date-times are
  // written and read; never changed.
  static const Culture& FormatCulture();
  // The characters that start a comment: '#' then ';'.
  static std::vector<char16_t>& CommentChars();
  // The character written before a comment: '#'.
  static char16_t& OutputCommentChar();
  // The separator of array elements: ','.
  static char16_t& ArraySeparator();
  // Write values without added quote marks. Off.
  static bool& WriteRawValues();
  // Do not read or write inline comments. Off.
  static bool& SkipInlineComments();
  // Do not read or write the comment lines before an element. Off.
  static bool& SkipPreComments();
  // Write " = " instead of "=" between a name and its value. Off.
  static bool& SpacesAroundEquals();

  // One entry of the converter map.
  struct ConverterEntry {
    Type Key;
    const ITypeStringConverter* Converter;
  };
  // The 16 typed converters by value type, in their fixed order (boolean,
  // 8-bit unsigned, character, date-time, decimal, double, enumeration, 16-,
  // 32- and 64-bit signed, 8-bit signed, single, text, 16-, 32- and 64-bit
  // unsigned). The enumeration entry's key is Types::AnyEnumeration(). The
  // map owns the converters; it never changes.
  static const std::vector<ConverterEntry>& ConvertersByType();
  // The converter for every type without a map entry.
  static const ITypeStringConverter& FallbackConverter();

  // Returns the converter for a type (not null): the enumeration entry for
  // every enumeration type, the entry of exactly that type otherwise
  // (optional and array types have none), and the fallback converter when
  // there is no entry. The same type always gives the same instance.
  static const ITypeStringConverter& FindTypeStringConverter(Type type);

  // ---- instance side: sections list, Add, FindSection, GetOrCreateSection,
  // enumeration, LoadFromFile, LoadFromString ------------------------------

  using SectionRange = ElementList<Section>::Range;

  // An empty configuration. A configuration can be moved but not copied:
  // its sections are shared objects, and a copy would be a second list of
  // the same objects.
  Configuration() = default;
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;
  Configuration(Configuration&&) = default;
  Configuration& operator=(Configuration&&) = default;

  // Appends the section at the end. Raises MissingArgumentException naming
  // "section" for a null section, and ArgumentException "The specified
  // section already exists in the configuration." when this very object is
  // in the list already; a refused call changes nothing.
  void Add(std::shared_ptr<Section> section);

  // Returns the first section whose name matches ordinally ignoring case, or
  // null (always for a none or empty name). Raises nothing.
  std::shared_ptr<Section> FindSection(std::optional<std::u16string_view> name) const;

  // Returns the first section of that name, or appends and returns a new
  // empty one (in memory only). Raises MissingArgumentException naming
  // "name" when nothing matches and the name is none or empty; the
  // configuration is then unchanged.
  std::shared_ptr<Section> GetOrCreateSection(std::optional<std::u16string_view> name);

  // Returns the sections in list order. A step of the enumeration raises
  // InvalidOperationException once a section was appended after it began.
  SectionRange GetEnumerator() const { return sections_.Enumerate(); }
  ElementList<Section>::Iterator begin() const { return GetEnumerator().begin(); }
  ElementList<Section>::Iterator end() const { return GetEnumerator().end(); }

  // Returns a new configuration read from a whole file, decoded as
  // DecodeText says (UTF-8 unless another encoding is given; a byte-order
  // mark chooses the decoding). Raises MissingArgumentException naming
  // "filename" for a none or empty path; FileNotFoundException "Configuration
  // file not found." (carrying the path) when no regular file is there;
  // Platform::FileError, unchanged, when the file cannot be opened or read;
  // and whatever LoadFromString raises.
  static Configuration LoadFromFile(std::optional<std::u16string_view> filename,
                                    std::optional<TextEncoding> encoding = std::nullopt);

  // Returns a new configuration read from the text. Raises
  // MissingArgumentException naming "source" for none; ParserException for a
  // malformed line; MissingArgumentException naming "name" for a section
  // head with an empty name.
  static Configuration LoadFromString(std::optional<std::u16string_view> source);

 private:
  ElementList<Section> sections_;
};

}  // namespace Ini
