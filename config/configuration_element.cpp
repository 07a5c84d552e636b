#include "config/configuration_element.h"

#include <limits>

#include "config/errors.h"

namespace Ini {
namespace Detail {

const std::optional<std::u16string>& ElementText::Optional() const {
  static const std::optional<std::u16string> kNone;
  if (state_ == State::None) return kNone;
  if (state_ == State::View) {
    owned_ = new std::optional<std::u16string>(std::u16string(view_, size_));
    state_ = State::Owned;
  }
  return *owned_;
}

void ElementText::SetView(std::u16string_view text) {
  // A view's length is kept in 32 bits; a longer text (more than 8 GB of
  // it) is copied instead.
  if (text.size() > std::numeric_limits<uint32_t>::max()) {
    Set(std::u16string(text));
    return;
  }
  DropOwned();
  view_ = text.data();
  size_ = static_cast<uint32_t>(text.size());
  state_ = State::View;
}

void ElementText::Set(std::u16string text) {
  // Made before the old text goes, so that a failed allocation leaves it.
  auto* owned = new std::optional<std::u16string>(std::move(text));
  DropOwned();
  owned_ = owned;
  size_ = 0;
  state_ = State::Owned;
}

void ElementText::Set(std::optional<std::u16string> text) {
  if (text) {
    Set(std::move(*text));
    return;
  }
  DropOwned();
  view_ = u"";
  size_ = 0;
  state_ = State::None;
}

}  // namespace Detail

ConfigurationElement::ConfigurationElement(std::optional<std::u16string> name) {
  if (!name || name->empty()) throw MissingArgumentException(u"name");
  name_.Set(std::move(*name));
  comment_.Set(std::nullopt);
  preComment_.Set(std::nullopt);
}

ConfigurationElement::ConfigurationElement(Detail::InLoadBlock, std::u16string_view name) {
  if (name.empty()) throw MissingArgumentException(u"name");
  name_.SetView(name);
  comment_.Set(std::nullopt);
  preComment_.Set(std::nullopt);
}

void ConfigurationElement::SetCommentView(std::optional<std::u16string_view> comment) {
  if (comment) comment_.SetView(*comment);
  else comment_.Set(std::nullopt);
}

void ConfigurationElement::SetPreCommentView(std::optional<std::u16string_view> preComment) {
  if (preComment) preComment_.SetView(*preComment);
  else preComment_.Set(std::nullopt);
}

}  // namespace Ini
