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
// views into the text of its load (see load_block.h), which the elements
// keep alive; every other element owns its texts.
struct InLoadBlock {};

// A text of an element, or none. While it is as the reader found it, it is a
// view into the text of its load; once a caller sets it, or reads it as a
// std::u16string, it is a string of its own. Reading it as a view never
// copies.
class ElementText {
 public:
  // None until set.
  ElementText() { Store(u"", 0, State::None); }
  ElementText(const ElementText&) = delete;
  ElementText& operator=(const ElementText&) = delete;
  ~ElementText() { DropOwned(); }

  bool Present() const { return StateOf() != State::None; }
  std::u16string_view View() const {
    if (StateOf() == State::Owned) return **Owned();
    return {ViewData(), SizeOf()};
  }
  std::optional<std::u16string_view> OptionalView() const {
    if (StateOf() == State::None) return std::nullopt;
    return View();
  }
  // The text as a string (only when present); made on first use.
  const std::u16string& String() const { return *Optional(); }
  const std::optional<std::u16string>& Optional() const;

  // Points into text that outlives the element (the load's text).
  void SetView(std::u16string_view text);
  void Set(std::u16string text);
  void Set(std::optional<std::u16string> text);

 private:
  enum class State : uint32_t { View, None, Owned };
  // The state takes the top two bits of the 32 that hold a view's length.
  static constexpr unsigned kStateShift = 30;
  static constexpr uint32_t kSizeMask = (uint32_t{1} << kStateShift) - 1;

  State StateOf() const { return static_cast<State>(bits_ >> kStateShift); }
  size_t SizeOf() const { return bits_ & kSizeMask; }
  const char16_t* ViewData() const {
    const char16_t* p;
    std::memcpy(&p, pointer_, sizeof p);
    return p;
  }
  std::optional<std::u16string>* Owned() const {
    std::optional<std::u16string>* p;
    std::memcpy(&p, pointer_, sizeof p);
    return p;
  }
  void Store(const void* pointer, size_t size, State state) const {
    std::memcpy(pointer_, &pointer, sizeof pointer);
    bits_ = static_cast<uint32_t>(size) | (static_cast<uint32_t>(state) << kStateShift);
  }
  void DropOwned() noexcept {
    if (StateOf() == State::Owned) delete Owned();
  }

  // Twelve bytes for each text of every element (on 64-bit systems): a
  // view and a string of its own are never needed at once, so they share
  // one pointer, kept as bytes so that it asks for no 8-byte alignment; a
  // view's length and the state share 32 bits.
  mutable unsigned char pointer_[sizeof(void*)] = {};
  mutable uint32_t bits_ = 0;
};

}  // namespace Detail

template <class T>
class ElementList;

class ConfigurationElement {
 public:
  virtual ~ConfigurationElement() = default;
  ConfigurationElement(const ConfigurationElement&) = delete;
  ConfigurationElement& operator=(const ConfigurationElement&) = delete;

  // The element's name: never empty, fixed at construction.
  const std::u16string& Name() const { return name_.String(); }
  // The same, without making a string of it.
  std::u16string_view NameView() const { return name_.View(); }

  // The comment of the element's own line, without its comment character;
  // none when the line had none (an empty comment is present).
  const std::optional<std::u16string>& Comment() const { return comment_.Optional(); }
  std::optional<std::u16string_view> CommentView() const { return comment_.OptionalView(); }
  void SetComment(std::optional<std::u16string> comment) { comment_.Set(std::move(comment)); }

  // The comment lines above the element, each without its comment
  // character, joined with CR LF; none when there were none.
  const std::optional<std::u16string>& PreComment() const { return preComment_.Optional(); }
  std::optional<std::u16string_view> PreCommentView() const { return preComment_.OptionalView(); }
  void SetPreComment(std::optional<std::u16string> preComment) { preComment_.Set(std::move(preComment)); }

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
  // The same for a name in the text of a load.
  ConfigurationElement(Detail::InLoadBlock, std::u16string_view name);

 private:
  friend class ConfigurationReader;
  // For the reader: comments that point into the text of the load.
  void SetCommentView(std::u16string_view comment) { comment_.SetView(comment); }
  void SetPreCommentView(std::u16string_view preComment) { preComment_.SetView(preComment); }

  template <class T>
  friend class ElementList;

  Detail::ElementText name_;
  Detail::ElementText comment_;
  Detail::ElementText preComment_;
  // How many lists hold this element. While it is 0 no list can hold it, so
  // appending it needs no search for a duplicate.
  mutable uint32_t listCount_ = 0;
};

}  // namespace Ini
