// The instance side of Configuration: its list of sections.

#include "config/configuration.h"
#include "config/errors.h"
#include "platform/hot_path.h"

namespace Ini {

QUORVIK_HOT_PATH void Configuration::Add(std::shared_ptr<Section> section) {
  if (!section) throw MissingArgumentException(u"section");
  if (sections_.Contains(section.get()))
    throw ArgumentException(u"The specified section already exists in the configuration.");
  sections_.Append(std::move(section));
}

std::shared_ptr<Section> Configuration::FindSection(std::optional<std::u16string_view> name) const {
  return sections_.FindByName(name);
}

std::shared_ptr<Section> Configuration::GetOrCreateSection(std::optional<std::u16string_view> name) {
  return sections_.FindOrAppend(name);
}

}  // namespace Ini
