#pragma once
// The part of charset decoding that each operating system does its own way:
// every charset other than the Unicode forms, which platform/charset.cpp
// decodes the same everywhere.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Decodes bytes of the charset with the lower-case MIME name; returns
// std::nullopt for a charset the system does not know (or an empty name).
std::optional<std::u16string> DecodeLegacyCharset(std::string_view bytes, const std::string& name);

}  // namespace Platform
