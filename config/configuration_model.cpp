// The instance side of Configuration: its list of sections.

#include "config/configuration.h"
#include "config/errors.h"
#include "config/text_compare.h"

namespace Ini {

void Configuration::Add(std::shared_ptr<Section> section) {
  if (!section) throw MissingArgumentException(u"section");
  if (sections_.Contains(section.get()))
    throw ArgumentException(u"The specified section already exists in the configuration.");
  sections_.Append(std::move(section));
}

std::shared_ptr<Section> Configuration::FindSection(std::optional<std::u16string_view> name) const {
  return sections_.FindFirst([&](const Section& s) { return NamesMatch(s.NameView(), name); });
}

std::shared_ptr<Section> Configuration::GetOrCreateSection(std::optional<std::u16string_view> name) {
  if (auto found = FindSection(name)) return found;
  std::optional<std::u16string> owned;
  if (name) owned.emplace(*name);
  auto section = std::make_shared<Section>(std::move(owned));
  Add(section);
  return section;
}

}  // namespace Ini
