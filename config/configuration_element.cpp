#include "config/configuration_element.h"

#include "config/errors.h"
#include "platform/hot_path.h"

namespace Ini {
namespace Detail {
namespace {

const std::optional<std::u16string> kNone;

}  // namespace

TextPair::OwnedTexts* TextPair::MakeOwned() const {
  if (OwnedMode()) return Owned();
  auto* owned = new OwnedTexts;
  for (int k = 0; k < 2; ++k)
    if ((bits_[k] & kPresent) != 0) owned->Texts[k].emplace(View(k));
  Store(owned, kOwned, 0);
  return owned;
}

const std::optional<std::u16string>& TextPair::Optional(int k) const {
  if (!Present(k)) return kNone;
  return MakeOwned()->Texts[k];
}

void TextPair::SetLongViews(const char16_t* p, std::optional<size_t> first, std::optional<size_t> second) {
  // A view's length is kept in 30 bits; longer texts (a billion code units
  // or more) are copied instead.
  auto owned = std::make_unique<OwnedTexts>();
  if (first) owned->Texts[0].emplace(p, *first);
  if (second) owned->Texts[1].emplace(p + first.value_or(0), *second);
  DropOwned();
  Store(owned.release(), kOwned, 0);
}

void TextPair::Set(int k, std::optional<std::u16string> text) {
  // Made before anything changes, so that a failed allocation leaves both.
  MakeOwned()->Texts[k] = std::move(text);
}

}  // namespace Detail

ConfigurationElement::ConfigurationElement(std::optional<std::u16string> name) {
  if (!name || name->empty()) throw MissingArgumentException(u"name");
  texts_.Set(0, std::move(name));
}

void ConfigurationElement::ThrowMissingName() { throw MissingArgumentException(u"name"); }

QUORVIK_HOT_PATH ConfigurationElement::~ConfigurationElement() {
  if (comments_ == 0) return;
  if ((comments_ & kCommentsInLoad) != 0) Comments()->~TextPair();
  else delete Comments();
}

const std::optional<std::u16string>& ConfigurationElement::Comment() const {
  return comments_ ? Comments()->Optional(0) : Detail::kNone;
}

const std::optional<std::u16string>& ConfigurationElement::PreComment() const {
  return comments_ ? Comments()->Optional(1) : Detail::kNone;
}

void ConfigurationElement::SetCommentText(int k, std::optional<std::u16string> text) {
  if (comments_ == 0) {
    if (!text) return;
    auto comments = std::make_unique<Detail::TextPair>();
    comments->Set(k, std::move(text));
    comments_ = reinterpret_cast<uintptr_t>(comments.release());
    return;
  }
  Comments()->Set(k, std::move(text));
}

}  // namespace Ini
