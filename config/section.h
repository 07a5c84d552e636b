#pragma once
// A named, ordered list of settings. Sections are shared objects
// (std::shared_ptr); equality is identity.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/configuration_element.h"
#include "config/element_list.h"
#include "config/setting.h"

namespace Ini {

class Section : public ConfigurationElement {
 public:
  using SettingRange = ElementList<Setting>::Range;

  // Makes a section with no settings. Raises MissingArgumentException naming
  // "name" when the name is none or empty.
  explicit Section(std::optional<std::u16string> name);
  // For the reader: a name in the memory of its load (load_block.h).
  Section(Detail::InLoadBlock, const char16_t* name, size_t length);
  ~Section() override;

  // Appends the setting at the end. Raises MissingArgumentException naming
  // "setting" for a null setting, and ArgumentException "The specified
  // setting already exists in the section." when this very object is in the
  // list already; a refused call changes nothing.
  void Add(std::shared_ptr<Setting> setting);

  // Returns the first setting whose name matches ordinally ignoring case, or
  // null (always for a none or empty name). Raises nothing.
  std::shared_ptr<Setting> FindSetting(std::optional<std::u16string_view> name) const;

  // Returns the first setting of that name, or appends and returns a new one
  // with an empty value (in memory only). Raises MissingArgumentException
  // naming "name" when nothing matches and the name is none or empty.
  std::shared_ptr<Setting> GetOrCreateSetting(std::optional<std::u16string_view> name);

  // Returns the settings in list order. A step of the enumeration raises
  // InvalidOperationException once a setting was appended after it began.
  SettingRange GetEnumerator() const { return settings_.Enumerate(); }
  ElementList<Setting>::Iterator begin() const { return GetEnumerator().begin(); }
  ElementList<Setting>::Iterator end() const { return GetEnumerator().end(); }

  // Returns the head line "[" name "]".
  std::u16string GetStringExpression() const override;

 private:
  friend class ConfigurationReader;
  ElementList<Setting> settings_;
};

}  // namespace Ini
