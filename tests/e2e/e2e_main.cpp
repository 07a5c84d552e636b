// The program as the end-to-end tests run it (quorvik_e2e): the shipped
// run, with surroundings that a test can set up in a game folder.
//
// - The ranking server is the stand-in on a free loopback port, which is
//   known only when the test runs: the test writes its base address into
//   "e2e-server-address.txt" beside the executable.
// - The single-instance lock file lies in the executable's own folder, so
//   that tests running side by side, each in its own game folder, do not
//   refuse each other, while two instances in one folder still do.
// - Where the test puts "e2e-ca-bundle.pem" beside the executable, the HTTP
//   client trusts its certificates instead of the system's store.

#include <string>
#include <utility>

#include "app/run_settings.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

Quorvik::RunSettings SettingsBesideExecutable() {
  Quorvik::RunSettings settings;
  try {
    const std::u16string folder = Platform::ExecutableDirectory();
    settings.LockFolder = folder;
    const std::u16string caBundle = Platform::JoinPath(folder, u"e2e-ca-bundle.pem");
    if (Platform::FileExists(caBundle)) settings.CaBundle = Platform::Utf16ToUtf8(caBundle);
    const std::u16string address = Platform::JoinPath(folder, u"e2e-server-address.txt");
    settings.ServerBaseAddress = std::u16string(Platform::Trim(Platform::Utf8ToUtf16(Platform::ReadAllBytes(address))));
  } catch (const Platform::FileError&) {
    // Without its address file the run meets an empty address at its first
    // request and reports that, as the shipped program would a bad one.
  }
  return settings;
}

}  // namespace

int main() { return Quorvik::RunProgram(SettingsBesideExecutable()); }
