// The text form of sections and settings: the comment lines above the
// element, its own line and the comment on that line, shaped by the
// library-wide output settings as they are at each call.

#include <string>
#include <string_view>

#include "config/configuration.h"
#include "config/configuration_element.h"
#include "config/section.h"
#include "config/setting.h"

namespace Ini {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

void AppendCommentLine(std::u16string& out, std::u16string_view line) {
  out += Configuration::OutputCommentChar();
  out += u' ';
  out += line;
}

}  // namespace

std::u16string ConfigurationElement::ToString() const {
  const bool showComment = CommentView().has_value() && !Configuration::SkipInlineComments();
  const bool showPreComment = PreCommentView().has_value() && !Configuration::SkipPreComments();
  std::u16string out;
  if (showPreComment) {
    out = GetFormattedPreComment();
    out += kCrLf;
  }
  out += GetStringExpression();
  if (showComment) {
    out += u' ';
    out += GetFormattedComment();
  }
  return out;
}

std::u16string ConfigurationElement::GetFormattedComment() const {
  // Only the first line of the comment fits behind the element's line.
  const std::u16string_view comment = CommentView().value_or(std::u16string_view());
  std::u16string out;
  AppendCommentLine(out, comment.substr(0, comment.find_first_of(u"\r\n")));
  return out;
}

std::u16string ConfigurationElement::GetFormattedPreComment() const {
  // Lines are cut at CR LF and at a lone LF; a lone CR stays inside its line.
  const std::u16string_view text = PreCommentView().value_or(std::u16string_view());
  std::u16string out;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find(u'\n', start);
    std::u16string_view line =
        text.substr(start, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - start);
    if (lf != std::u16string_view::npos && !line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (start > 0) out += kCrLf;
    AppendCommentLine(out, line);
    if (lf == std::u16string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

std::u16string Section::GetStringExpression() const {
  std::u16string out;
  out.reserve(NameView().size() + 2);
  out += u'[';
  out += NameView();
  out += u']';
  return out;
}

std::u16string Setting::GetStringExpression() const {
  std::u16string out(NameView());
  out += Configuration::SpacesAroundEquals() ? u" = " : u"=";
  out += GetValueForOutput(ValueView());
  return out;
}

}  // namespace Ini
