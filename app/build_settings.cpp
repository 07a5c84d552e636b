// Nothing but the build settings may be defined here (see build_settings.h).

#include "app/build_settings.h"

#include "platform/utf.h"

#ifndef QUORVIK_SERVER_URL
#define QUORVIK_SERVER_URL "https://ranking.example.invalid"
#endif

namespace Quorvik::BuildSettings {

std::u16string ServerBaseAddress() {
  std::u16string address = Platform::Utf8ToUtf16(QUORVIK_SERVER_URL);
  while (!address.empty() && address.back() == u'/') address.pop_back();
  return address;
}

std::u16string LockFolder() { return {}; }

}  // namespace Quorvik::BuildSettings
