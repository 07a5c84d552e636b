// The build settings of the executable that the end-to-end tests run
// (quorvik_e2e): the real program, linked with these definitions ahead of
// quorvik_core's own (see app/build_settings.h).
//
// - The ranking server is the stand-in on a free loopback port, which is
//   known only when the test runs: the test writes its base address into
//   "e2e-server-address.txt" beside the executable.
// - The single-instance lock file lies in the executable's own folder, so
//   that tests running side by side, each in its own game folder, do not
//   refuse each other, while two instances in one folder still do.

#include "app/build_settings.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace Quorvik::BuildSettings {

std::u16string ServerBaseAddress() {
  try {
    const std::u16string file = Platform::JoinPath(Platform::ExecutableDirectory(), u"e2e-server-address.txt");
    return std::u16string(Platform::Trim(Platform::Utf8ToUtf16(Platform::ReadAllBytes(file))));
  } catch (const Platform::FileError&) {
    return {};
  }
}

std::u16string LockFolder() { return Platform::ExecutableDirectory(); }

}  // namespace Quorvik::BuildSettings
