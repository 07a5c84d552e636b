#include "config/section.h"

#include "config/errors.h"
#include "config/text_compare.h"

namespace Ini {

Section::Section(std::optional<std::u16string> name) : ConfigurationElement(std::move(name)) {}

Section::Section(Detail::InLoadBlock tag, std::u16string_view name) : ConfigurationElement(tag, name) {}

void Section::Add(std::shared_ptr<Setting> setting) {
  if (!setting) throw MissingArgumentException(u"setting");
  if (settings_.Contains(setting.get()))
    throw ArgumentException(u"The specified setting already exists in the section.");
  settings_.Append(std::move(setting));
}

std::shared_ptr<Setting> Section::FindSetting(std::optional<std::u16string_view> name) const {
  return settings_.FindFirst([&](const Setting& s) { return NamesMatch(s.NameView(), name); });
}

std::shared_ptr<Setting> Section::GetOrCreateSetting(std::optional<std::u16string_view> name) {
  if (auto found = FindSetting(name)) return found;
  std::optional<std::u16string> owned;
  if (name) owned.emplace(*name);
  auto setting = std::make_shared<Setting>(std::move(owned), u"");
  // A brand-new object cannot be in the list: no need for Add's tests.
  settings_.Append(setting);
  return setting;
}

}  // namespace Ini
