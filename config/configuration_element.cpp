/*
 * Builds the shared base of sections and settings, testing the name before moving it.
 */
#include "config/configuration_element.h"

#include "config/errors.h"

namespace Ini {

ConfigurationElement::ConfigurationElement(std::optional<std::u16string> name) {
  if (!name || name->empty()) throw MissingArgumentException(u"name");
  name_ = std::move(*name);
}

}  // namespace Ini
