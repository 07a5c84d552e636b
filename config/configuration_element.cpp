#include "config/configuration_element.h"

#include <limits>

#include "config/errors.h"
#include "platform/hot_path.h"

namespace Ini {
namespace Detail {

const std::optional<std::u16string>& ElementText::Optional() const {
  static const std::optional<std::u16string> kNone;
  const State state = StateOf();
  if (state == State::None) return kNone;
  if (state == State::View) {
    auto* owned = new std::optional<std::u16string>(std::u16string(ViewData(), SizeOf()));
    Store(owned, 0, State::Owned);
  }
  return *Owned();
}

QUORVIK_HOT_PATH void ElementText::SetView(std::u16string_view text) {
  // A view's length is kept in 30 bits; a longer text (2 GB of it or more)
  // is copied instead.
  if (text.size() > kSizeMask) {
    Set(std::u16string(text));
    return;
  }
  DropOwned();
  Store(text.data(), text.size(), State::View);
}

void ElementText::Set(std::u16string text) {
  // Made before the old text goes, so that a failed allocation leaves it.
  auto* owned = new std::optional<std::u16string>(std::move(text));
  DropOwned();
  Store(owned, 0, State::Owned);
}

void ElementText::Set(std::optional<std::u16string> text) {
  if (text) {
    Set(std::move(*text));
    return;
  }
  DropOwned();
  Store(u"", 0, State::None);
}

}  // namespace Detail

ConfigurationElement::ConfigurationElement(std::optional<std::u16string> name) {
  if (!name || name->empty()) throw MissingArgumentException(u"name");
  name_.Set(std::move(*name));
}

QUORVIK_HOT_PATH ConfigurationElement::ConfigurationElement(Detail::InLoadBlock, std::u16string_view name) {
  if (name.empty()) throw MissingArgumentException(u"name");
  name_.SetView(name);
}

}  // namespace Ini
