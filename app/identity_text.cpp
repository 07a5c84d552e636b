#include "app/identity_text.h"

#include "platform/utf.h"

namespace Quorvik::IdentityText {

std::vector<std::u16string_view> CutAtCrLf(std::u16string_view output) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t cut = output.find(u"\r\n", start);
    if (cut == std::u16string_view::npos) break;
    pieces.push_back(output.substr(start, cut - start));
    start = cut + 2;
  }
  pieces.push_back(output.substr(start));
  return pieces;
}

std::u16string ValueOfQuery(std::u16string_view output) {
  const auto pieces = CutAtCrLf(output);
  if (pieces.size() < 3) throw IdentityError("The command's output has too few lines.");
  std::u16string value;
  for (char16_t c : pieces[2]) {
    if (c != u'\r') value.push_back(c);
  }
  return std::u16string(Platform::Trim(value));
}

std::u16string UserOfQuery(std::u16string_view output) {
  const auto pieces = CutAtCrLf(output);
  if (pieces.size() < 8) throw IdentityError("The user command's output has too few lines.");
  const std::u16string_view line = pieces[7];
  const size_t blank = line.find(u' ');
  const size_t hyphen = line.rfind(u'-');
  if (blank == std::u16string_view::npos || hyphen == std::u16string_view::npos || hyphen < blank) {
    throw IdentityError("The user line cannot be cut.");
  }
  return std::u16string(line.substr(blank, hyphen - blank));
}

std::u16string Join(const std::function<std::u16string(std::u16string_view)>& run) {
  std::u16string text = ValueOfQuery(run(kProcessorCommand));
  text += ValueOfQuery(run(kBaseboardCommand));
  text += UserOfQuery(run(kUserCommand));
  return text;
}

}  // namespace Quorvik::IdentityText
