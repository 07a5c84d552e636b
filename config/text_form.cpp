// The text form of sections and settings. For now only the element's own
// line; comments and the output flags are still to come here.

#include "config/configuration.h"
#include "config/configuration_element.h"
#include "config/section.h"
#include "config/setting.h"

namespace Ini {

std::u16string ConfigurationElement::ToString() const { return GetStringExpression(); }

std::u16string ConfigurationElement::GetFormattedComment() const {
  return std::u16string(1, Configuration::OutputCommentChar()) + u" " + comment_.value_or(u"");
}

std::u16string ConfigurationElement::GetFormattedPreComment() const {
  return std::u16string(1, Configuration::OutputCommentChar()) + u" " + preComment_.value_or(u"");
}

std::u16string Section::GetStringExpression() const { return u"[" + Name() + u"]"; }

std::u16string Setting::GetStringExpression() const { return Name() + u"=" + GetValueForOutput(ValueText()); }

}  // namespace Ini
