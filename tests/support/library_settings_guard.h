#pragma once
// Keeps the INI library's writable library-wide settings and puts them back
// when the test ends, so that a test may change any of them.

#include <vector>

#include "config/configuration.h"

namespace TestSupport {

class LibrarySettingsGuard {
 public:
  LibrarySettingsGuard()
      : commentChars_(Ini::Configuration::CommentChars()),
        outputCommentChar_(Ini::Configuration::OutputCommentChar()),
        separator_(Ini::Configuration::ArraySeparator()),
        raw_(Ini::Configuration::WriteRawValues()),
        skipInline_(Ini::Configuration::SkipInlineComments()),
        skipPre_(Ini::Configuration::SkipPreComments()),
        spaces_(Ini::Configuration::SpacesAroundEquals()) {}
  ~LibrarySettingsGuard() {
    Ini::Configuration::CommentChars() = commentChars_;
    Ini::Configuration::OutputCommentChar() = outputCommentChar_;
    Ini::Configuration::ArraySeparator() = separator_;
    Ini::Configuration::WriteRawValues() = raw_;
    Ini::Configuration::SkipInlineComments() = skipInline_;
    Ini::Configuration::SkipPreComments() = skipPre_;
    Ini::Configuration::SpacesAroundEquals() = spaces_;
  }
  LibrarySettingsGuard(const LibrarySettingsGuard&) = delete;
  LibrarySettingsGuard& operator=(const LibrarySettingsGuard&) = delete;

 private:
  std::vector<char16_t> commentChars_;
  char16_t outputCommentChar_;
  char16_t separator_;
  bool raw_;
  bool skipInline_;
  bool skipPre_;
  bool spaces_;
};

}  // namespace TestSupport
