#pragma once
// The pieces of the upload run that hold its rules: the version answer, the
// progress file's number, the cleaning and selection of matches, the form
// of one chunk, and the console text of outside answers. Program::Process
// strings them together.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/statistics.h"
#include "config/integer_text.h"

namespace Quorvik {

// The program's own version text, compared with the server's answer.
inline constexpr std::u16string_view kProgramVersion = u"1.0.1.1-20240731";

// The least highest Kills and the least LengthInSeconds of a selected match,
// and the most matches in one chunk.
inline constexpr int32_t kLeastKills = 20;
inline constexpr int32_t kLeastSeconds = 180;
inline constexpr size_t kChunkSize = 200;

// The longest version answer taken: a version text is a few dozen
// characters, and anything past this is no version at all.
inline constexpr size_t kVersionAnswerLimit = 64 * 1024;
// The most bytes of a failed upload's answer body shown on the console.
inline constexpr size_t kShownBodyLimit = 64 * 1024;

// Returns the version answer with every carriage return removed from both
// ends, then every line feed from both ends of what is left; nothing else.
std::u16string TrimVersionAnswer(std::u16string_view answer);

// The progress file holds no number: an empty text, another form, or a
// number outside the signed 32-bit range. The message says which.
class ProgressFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the number the progress file's text holds: optional white space
// (blank, tab to carriage return), an optional sign ("+", "-" or one of the
// user's culture's sign texts), ASCII digits, optional white space, then
// nothing but NUL characters. Raises ProgressFormatError for any other text
// or a value outside the signed 32-bit range.
int32_t ParseProgress(std::u16string_view text);
// The same with the culture's sign texts given.
int32_t ParseProgress(std::u16string_view text, const Ini::IntegerSigns& cultureSigns);

// Cleans one player name in place: absent or empty becomes
// "nullnameplayer"; trailing "_" are removed while more than one character
// is left; then every backslash is removed.
void CleanPlayerName(OptionalText& name);

// Processes one kept match in place and returns whether it is selected. A
// match that did not see completion is left as it is and not selected.
// Otherwise its player names are cleaned, NUL characters removed from its
// GameVersion and its GameMode translated; it is selected when some player
// (AI players included) has at least 20 kills and it lasted at least 180
// seconds.
bool ProcessMatch(MatchStatistics& match);

// Returns the text encoded for a form: letters, digits and "-", ".", "_",
// "~" as they are, a blank as "+", every other Unicode scalar value as the
// "%XX" of its UTF-8 bytes (upper-case hexadecimal); an unpaired surrogate
// counts as U+FFFD. The result is ASCII.
std::string EncodeFormText(std::u16string_view text);

// Returns UTF-8 bytes encoded for a form, byte by byte: the unreserved
// ASCII characters of EncodeFormText as they are, a blank as "+", every other
// byte as "%XX". For well-formed UTF-8 this is EncodeFormText of the same
// text, without going through UTF-16. The result is ASCII.
std::string EncodeFormBytes(std::string_view utf8);

// Returns the form of one chunk: "name=", "&id=", "&json=" with their
// encoded values, in this order. json is the chunk's JSON text as the
// writer made it (UTF-8 bytes); name and id are encoded by EncodeFormText.
std::string EncodeUploadForm(std::u16string_view name, std::u16string_view id, std::string_view json);

// Returns the same form as EncodeUploadForm(name, id, the chunk's JSON text
// as SourceGenerationContext::Serialize writes it) for the matches at the
// pointers, in their order. The JSON is written in its form encoding as it
// is made, without the JSON text or a copy of the matches in between.
// Raises nothing but std::bad_alloc.
std::string EncodeUploadForm(std::u16string_view name, std::u16string_view id,
                             std::span<const MatchStatistics* const> matches);

// Returns the text with every control character (U+0000 to U+001F, U+007F,
// U+0080 to U+009F) replaced by "?", so that text from outside cannot drive
// the user's terminal; only tab, line feed and a carriage return directly
// before a line feed stay.
std::u16string ConsoleSafe(std::u16string_view text);

}  // namespace Quorvik
