#pragma once
// The common base of sections and settings: a name, the comment on the
// element's own line and the comment lines above it, and the text form.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Ini {

namespace Detail {

// Marks the constructors by which the reader makes elements whose texts are
// views into the memory of its load (see load_block.h), which the shared
// references to those elements keep alive; every other element owns its
// texts.
struct InLoadBlock {};

// Two texts of an element, each present or none: a name and a setting's
// value, or an element's comment and pre-comment. While both are as the
// reader found them they are views of text in its load, the second right
// after the first, so one pointer serves both; once a caller sets either,
// or reads one as a std::u16string, both become strings of their own.
// Reading a text as a view never copies.
class TextPair {
 public:
  // Both none until set.
  TextPair() { Store(nullptr, 0, 0); }
  TextPair(const TextPair&) = delete;
  TextPair& operator=(const TextPair&) = delete;
  ~TextPair() { DropOwned(); }

  bool Present(int k) const {
    if (OwnedMode()) return Owned()->Texts[k].has_value();
    return (bits_[k] & kPresent) != 0;
  }
  std::u16string_view View(int k) const {
    if (OwnedMode()) {
      const auto& text = Owned()->Texts[k];
      return text ? std::u16string_view(*text) : std::u16string_view();
    }
    const char16_t* p = ViewData();
    return {k == 0 ? p : p + Length(0), Length(k)};
  }
  std::optional<std::u16string_view> OptionalView(int k) const {
    if (!Present(k)) return std::nullopt;
    return View(k);
  }
  // Text k as a string, or none; both become strings of their own.
  const std::optional<std::u16string>& Optional(int k) const;

  // Views of text that outlives the pair: the first at p, the second right
  // after it. Raises std::bad_alloc only for texts too long for a view
  // (a billion code units), which are copied.
  void SetViews(const char16_t* p, std::optional<size_t> first, std::optional<size_t> second) {
    if (first.value_or(0) > kLengthMask || second.value_or(0) > kLengthMask) {
      SetLongViews(p, first, second);
      return;
    }
    DropOwned();
    Store(p, first ? static_cast<uint32_t>(*first) | kPresent : 0,
          second ? static_cast<uint32_t>(*second) | kPresent : 0);
  }
  // Sets text k; raises std::bad_alloc and then leaves both as they were.
  void Set(int k, std::optional<std::u16string> text);

 private:
  struct OwnedTexts {
    std::optional<std::u16string> Texts[2];
  };
  // Per text: its length in the low 30 bits, whether it is present; the
  // first also tells whether the pointer is to strings of the pair's own.
  static constexpr uint32_t kPresent = uint32_t{1} << 31;
  static constexpr uint32_t kOwned = uint32_t{1} << 30;
  static constexpr uint32_t kLengthMask = kOwned - 1;

  bool OwnedMode() const { return (bits_[0] & kOwned) != 0; }
  size_t Length(int k) const { return bits_[k] & kLengthMask; }
  const char16_t* ViewData() const {
    const char16_t* p;
    std::memcpy(&p, pointer_, sizeof p);
    return p;
  }
  OwnedTexts* Owned() const {
    OwnedTexts* p;
    std::memcpy(&p, pointer_, sizeof p);
    return p;
  }
  void Store(const void* pointer, uint32_t first, uint32_t second) const {
    std::memcpy(pointer_, &pointer, sizeof pointer);
    bits_[0] = first;
    bits_[1] = second;
  }
  void SetLongViews(const char16_t* p, std::optional<size_t> first, std::optional<size_t> second);
  // Makes both texts strings of the pair's own (no change when they are).
  OwnedTexts* MakeOwned() const;
  void DropOwned() noexcept {
    if (OwnedMode()) delete Owned();
  }

  // Sixteen bytes on 64-bit systems; the pointer kept as bytes, so that it
  // asks for no 8-byte alignment.
  mutable unsigned char pointer_[sizeof(void*)] = {};
  mutable uint32_t bits_[2] = {};
};

}  // namespace Detail

template <class T>
class ElementList;

class ConfigurationElement {
 public:
  virtual ~ConfigurationElement();
  ConfigurationElement(const ConfigurationElement&) = delete;
  ConfigurationElement& operator=(const ConfigurationElement&) = delete;

  // The element's name: never empty, fixed at construction.
  const std::u16string& Name() const { return *texts_.Optional(0); }
  // The same, without making a string of it.
  std::u16string_view NameView() const { return texts_.View(0); }

  // The comment of the element's own line, without its comment character;
  // none when the line had none (an empty comment is present).
  const std::optional<std::u16string>& Comment() const;
  std::optional<std::u16string_view> CommentView() const {
    return comments_ ? Comments()->OptionalView(0) : std::nullopt;
  }
  void SetComment(std::optional<std::u16string> comment) { SetCommentText(0, std::move(comment)); }

  // The comment lines above the element, each without its comment
  // character, joined with CR LF; none when there were none.
  const std::optional<std::u16string>& PreComment() const;
  std::optional<std::u16string_view> PreCommentView() const {
    return comments_ ? Comments()->OptionalView(1) : std::nullopt;
  }
  void SetPreComment(std::optional<std::u16string> preComment) { SetCommentText(1, std::move(preComment)); }

  // Returns the element's text form: its comment lines, its own line and the
  // comment on it, as the library-wide output settings say. Raises nothing.
  virtual std::u16string ToString() const;

  // Returns the element's own line: a section's head, a setting's assignment.
  virtual std::u16string GetStringExpression() const = 0;

  // Returns the comment as written after the element's line. Only for an
  // element whose Comment is present.
  std::u16string GetFormattedComment() const;

  // Returns the comment lines as written above the element's line. Only for
  // an element whose PreComment is present.
  std::u16string GetFormattedPreComment() const;

 protected:
  // Raises MissingArgumentException naming "name" when the name is none or
  // empty.
  explicit ConfigurationElement(std::optional<std::u16string> name);
  // The same for texts in a load: the name at texts, a setting's value (if
  // any) right after it.
  ConfigurationElement(Detail::InLoadBlock, const char16_t* texts, size_t nameLength,
                       std::optional<size_t> valueLength) {
    if (nameLength == 0) ThrowMissingName();
    texts_.SetViews(texts, nameLength, valueLength);
  }

  // The name and, for a setting, the value text.
  Detail::TextPair texts_;

 private:
  friend class ConfigurationReader;
  // For the reader: comments kept in the load (the pair lies in its
  // memory, which the element only empties, never frees).
  void AttachLoadComments(Detail::TextPair* comments) noexcept {
    comments_ = reinterpret_cast<uintptr_t>(comments) | kCommentsInLoad;
  }
  Detail::TextPair* Comments() const { return reinterpret_cast<Detail::TextPair*>(comments_ & ~kCommentsInLoad); }
  void SetCommentText(int k, std::optional<std::u16string> text);
  [[noreturn]] static void ThrowMissingName();

  template <class T>
  friend class ElementList;

  static constexpr uintptr_t kCommentsInLoad = 1;
  // The comment and pre-comment, or 0 while the element has neither: most
  // elements have none, and pay eight bytes for them.
  uintptr_t comments_ = 0;
  // How many lists hold this element. While it is 0 no list can hold it, so
  // appending it needs no search for a duplicate. One byte, so that a
  // setting takes 40 bytes: a count that reaches kManyLists stays there
  // (such an element is then always searched for).
  static constexpr uint8_t kManyLists = 255;
  void CountList() const noexcept {
    if (listCount_ != kManyLists) ++listCount_;
  }
  void UncountList() const noexcept {
    if (listCount_ != kManyLists) --listCount_;
  }
  mutable uint8_t listCount_ = 0;
};

}  // namespace Ini
