#pragma once
// A compact, readable picture of a configuration for comparisons in tests:
// one line per section ("[name]") and per setting ("name={stored text}"),
// each followed by " #{comment}" when its comment is present and
// " ^{pre-comment}" when its pre-comment is present. CR and LF inside texts
// are shown as \r and \n; an absent comment shows nothing.

#include <string>

#include "config/configuration.h"
#include "config/errors.h"
#include "platform/utf.h"

namespace TestSupport {

inline std::string Visible(const std::u16string& text) {
  std::string out;
  for (char c : Platform::Utf16ToUtf8(text)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

inline std::string DumpComments(const Ini::ConfigurationElement& element) {
  std::string out;
  if (element.Comment()) out += " #{" + Visible(*element.Comment()) + "}";
  if (element.PreComment()) out += " ^{" + Visible(*element.PreComment()) + "}";
  return out;
}

inline std::string Dump(const Ini::Configuration& configuration) {
  std::string out;
  for (const auto& section : configuration) {
    out += "[" + Visible(section->Name()) + "]" + DumpComments(*section) + "\n";
    for (const auto& setting : *section)
      out += Visible(setting->Name()) + "={" + Visible(setting->ValueText()) + "}" + DumpComments(*setting) + "\n";
  }
  return out;
}

// What a read gives: the picture of the configuration read(), or the parse
// error (its line and message) or missing-argument error it raised, so that
// two ways of reading the same text can be compared, errors included.
template <class Read>
std::string OutcomeOf(Read read) {
  try {
    return Dump(read());
  } catch (const Ini::ParserException& e) {
    return "ParserException " + std::to_string(e.LineNumber()) + " " + e.what();
  } catch (const Ini::MissingArgumentException& e) {
    return "MissingArgumentException " + Platform::Utf16ToUtf8(e.ParamName());
  }
}

}  // namespace TestSupport
