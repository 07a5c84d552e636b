#pragma once
// The reader of INI-style configuration text: section heads in brackets,
// settings written as a name, '=' and a value, whole-line and inline comments
// introduced by a comment character, and quoted names and values.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "config/section.h"
#include "config/setting.h"

namespace Ini {

namespace Detail {
class LoadBlock;
}

class ConfigurationReader {
 public:
  ConfigurationReader() = delete;

  // Hands out the lines of a text in order. A line ends at CR LF, at a CR
  // that no LF follows and at an LF that no CR precedes; the break is not
  // part of the line. The text after the last break is a line only when it
  // is not empty. The lines are views into the text, which must outlive the
  // reader.
  class LineReader {
   public:
    explicit LineReader(std::u16string_view text) : text_(text) {}
    // Returns false when there is no further line; otherwise sets line.
    bool ReadLine(std::u16string_view& line);
    // The same, and sets marked to whether the line holds a or b (the two
    // comment characters): one scan finds the line's end and tells whether
    // the comment search is needed at all.
    bool ReadLine(std::u16string_view& line, bool& marked, char16_t a, char16_t b);

   private:
    std::u16string_view text_;
    size_t next_ = 0;
  };

  // Returns a new configuration read from the text. Settings that come
  // before the first section head go into the section "$IniDefaultSection",
  // which starts the configuration once a head is met (and also when the
  // text has no head but such settings). Raises ParserException for a
  // malformed line, and MissingArgumentException naming "name" for a
  // section head with an empty name.
  static Configuration ReadFromString(std::u16string_view text);

  // The same for a text that the read may take over (LoadFromFile's text
  // decoded from a file in another encoding than UTF-8).
  static Configuration ReadFromText(std::u16string text);
  // The same for the raw bytes of a file whose text is UTF-8 from the
  // position start on (after a byte-order mark): the lines are cut from the
  // bytes, and each name, value and comment is decoded as the decoding of
  // the whole text would give it, so the text is never decoded whole.
  static Configuration ReadFromUtf8(std::string bytes, size_t start);

  // Reads every line the reader hands out into the configuration. Raises as
  // ReadFromString; the first error ends the read.
  static void Parse(LineReader& reader, Configuration& configuration);

  // Returns the comment of a trimmed line: the text after the first comment
  // character that does not stand between quote marks, trimmed; and sets
  // commentIndex to that character's position. Returns none and sets
  // commentIndex to -1 when the line has no comment, which is also so as
  // soon as the search meets a comment character right after a backslash,
  // between quote marks or not. The result is a view into the line. Raises
  // nothing.
  static std::optional<std::u16string_view> ParseComment(std::u16string_view line, std::ptrdiff_t& commentIndex);

  // The quote marks of a line as the comment search sees them: only the
  // first and the last count, since quote marks are neither paired nor
  // counted. Found once per line, so that a line full of comment characters
  // between quote marks is still read in linear time.
  class QuoteMarks {
   public:
    explicit QuoteMarks(std::u16string_view line);
    // Returns whether a quote mark stands somewhere before the position and
    // another somewhere after it.
    bool Enclose(size_t index) const { return first_ < index && index < last_; }

   private:
    // Positions of the first and the last quote mark; npos when the line
    // holds none. A single quote mark is both, and encloses nothing.
    size_t first_;
    size_t last_;
  };

  // Returns whether a quote mark stands somewhere before the position and
  // another somewhere after it (quote marks are not paired). Raises nothing.
  static bool IsInQuoteMarks(std::u16string_view line, size_t index);

  // Returns the section of a head line (starting with '[', comment removed):
  // its name is the trimmed text up to the last ']'. Raises ParserException
  // "closing bracket missing." or "unexpected token '...'" (text after the
  // last ']' that does not begin with a comment character), and
  // MissingArgumentException naming "name" for an empty name.
  static std::shared_ptr<Section> ParseSection(std::u16string_view line, int32_t lineNumber);

  // Returns the setting of a setting line: a name (trimmed, or in quote
  // marks), '=' and the value text, trimmed, stored as the Setting
  // constructor stores a text. Raises ParserException "closing quote mark
  // expected.", "setting assignment expected." or "setting name expected.".
  static std::shared_ptr<Setting> ParseSetting(std::u16string_view line, int32_t lineNumber);

 private:
  // The line loop over lines of Char (char: UTF-8 bytes, char16_t: UTF-16);
  // the elements and their texts are placed in the block.
  template <class Char, class Lines>
  static void ParseLines(Lines& lines, Configuration& configuration, const std::shared_ptr<Detail::LoadBlock>& block);
  template <class Char>
  class SectionsBuilder;
};

}  // namespace Ini
