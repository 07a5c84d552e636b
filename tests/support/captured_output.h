#pragma once
// What GoogleTest's captured standard output gives back for text written with
// CR LF line ends: on Windows it reads the captured file in text mode, which
// turns every CR LF into LF. The bytes themselves (CR LF) are checked there
// by the Wine end-to-end cases.

#include <string>

namespace TestSupport {

inline std::string AsCaptured(std::string text) {
#ifdef _WIN32
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
#endif
  return text;
}

}  // namespace TestSupport
