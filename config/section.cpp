/*
 * Keeps the settings in one ordered list that adding, lookup and lookup-or-create all go through,
 * so a setting made by GetOrCreateSetting is found by later FindSetting calls.
 */
#include "config/section.h"

#include "config/errors.h"
#include "platform/hot_path.h"

namespace Ini {

Section::Section(std::optional<std::u16string> name) : ConfigurationElement(std::move(name)) {}

QUORVIK_HOT_PATH Section::Section(Detail::InLoadBlock tag, const char16_t* name, size_t length)
    : ConfigurationElement(tag, name, length, std::nullopt) {}

QUORVIK_HOT_PATH Section::~Section() = default;

void Section::Add(std::shared_ptr<Setting> setting) {
  if (!setting) throw MissingArgumentException(u"setting");
  // Compares the object, not its name: two settings with the same name can both be added, and
  // FindSetting then returns the earlier one.
  if (settings_.Contains(setting.get()))
    throw ArgumentException(u"The specified setting already exists in the section.");
  settings_.Append(std::move(setting));
}

std::shared_ptr<Setting> Section::FindSetting(std::optional<std::u16string_view> name) const {
  return settings_.FindByName(name);
}

std::shared_ptr<Setting> Section::GetOrCreateSetting(std::optional<std::u16string_view> name) {
  return settings_.FindOrAppend(name, u"");
}

}  // namespace Ini
