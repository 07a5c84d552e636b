#pragma once
// The common base of sections and settings: a name, the comment on the
// element's own line and the comment lines above it, and the text form.

#include <cstddef>
#include <optional>
#include <string>

namespace Ini {

template <class T>
class ElementList;

class ConfigurationElement {
 public:
  virtual ~ConfigurationElement() = default;
  ConfigurationElement(const ConfigurationElement&) = delete;
  ConfigurationElement& operator=(const ConfigurationElement&) = delete;

  // The element's name: never empty, fixed at construction.
  const std::u16string& Name() const { return name_; }

  // The comment of the element's own line, without its comment character;
  // none when the line had none (an empty comment is present).
  const std::optional<std::u16string>& Comment() const { return comment_; }
  void SetComment(std::optional<std::u16string> comment) { comment_ = std::move(comment); }

  // The comment lines above the element, each without its comment
  // character, joined with CR LF; none when there were none.
  const std::optional<std::u16string>& PreComment() const { return preComment_; }
  void SetPreComment(std::optional<std::u16string> preComment) { preComment_ = std::move(preComment); }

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

 private:
  template <class T>
  friend class ElementList;

  std::u16string name_;
  std::optional<std::u16string> comment_;
  std::optional<std::u16string> preComment_;
  // How many lists hold this element. While it is 0 no list can hold it, so
  // appending it needs no search for a duplicate.
  mutable size_t listCount_ = 0;
};

}  // namespace Ini
