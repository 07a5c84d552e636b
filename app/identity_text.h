#pragma once
// The machine identity's text rules: which commands it runs and which part
// of each output it takes. The identity text is the processor's ID, the
// baseboard's serial number and the user's security identifier without its
// last part, joined; Helper::GetOnlineId hashes it.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvik::IdentityText {

inline constexpr std::u16string_view kProcessorCommand = u"wmic cpu get processorid";
inline constexpr std::u16string_view kBaseboardCommand = u"wmic baseboard get serialnumber";
inline constexpr std::u16string_view kUserCommand = u"whoami /user";

// The output of an identity command does not have the expected shape.
class IdentityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the pieces between the CR LF pairs of a command's output, empty
// ones included: k pairs give k + 1 pieces. A lone CR or LF does not cut.
std::vector<std::u16string_view> CutAtCrLf(std::u16string_view output);

// Returns the value line of a wmic query: its third piece, without any
// carriage return, trimmed. Raises IdentityError for fewer than three pieces.
std::u16string ValueOfQuery(std::u16string_view output);

// Returns the user line's (the eighth piece's) security identifier without
// its last part: from the line's first blank (kept) up to its last
// hyphen-minus (dropped). Raises IdentityError for fewer than eight pieces,
// or a line without a blank, without a hyphen-minus, or whose last
// hyphen-minus stands before its first blank.
std::u16string UserOfQuery(std::u16string_view output);

// Runs the processor, baseboard and user commands through run, in that
// order, each cut as soon as it has answered, and returns the three parts
// joined. Raises IdentityError at the first output that cannot be cut (the
// later commands are not run), and whatever run raises.
std::u16string Join(const std::function<std::u16string(std::u16string_view)>& run);

}  // namespace Quorvik::IdentityText
