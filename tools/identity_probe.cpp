// Runs one of the uploader's identity and settings operations and prints its
// result, so that tests can exercise them as the program does: from an
// executable in a game folder, with the commands the child's PATH offers.
//
//   identity_probe base-path | player-name | online-id
//   identity_probe set-id TEXT | sha1 TEXT | cmd LINE
//
// Prints "<operation>=[<result>]" and exits with 0; an error raised by the
// operation is printed as "<kind>: <message>" with exit code 2. The identity's
// own failure path prints its lines and exits with 0 itself.

#include <clocale>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/helper.h"
#include "config/errors.h"
#include "platform/console.h"
#include "platform/utf.h"

namespace {

int Usage() {
  Platform::ConsoleWriteLine(u"usage: identity_probe base-path|player-name|online-id|set-id TEXT|sha1 TEXT|cmd LINE");
  return 64;
}

void Show(const char* operation, const std::u16string& result) {
  Platform::ConsoleWriteLine(Platform::U16(operation) + u"=[" + result + u"]");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc < 2) return Usage();
  const std::string op = argv[1];
  const std::u16string arg = argc > 2 ? Platform::Utf8ToUtf16(argv[2]) : std::u16string();
  try {
    using Quorvik::Helper;
    if (op == "base-path") {
      Show("base-path", Helper::BasePath());
    } else if (op == "player-name") {
      Show("player-name", Helper::GetLocalPlayerName());
    } else if (op == "online-id") {
      Show("online-id", Helper::GetOnlineId());
    } else if (op == "set-id" && argc > 2) {
      Show("set-id", Helper::SetId(arg));
    } else if (op == "sha1" && argc > 2) {
      Show("sha1", Helper::CalculateSHA1ForString(arg));
    } else if (op == "cmd" && argc > 2) {
      Show("cmd", Helper::CmdProxy(arg));
    } else {
      return Usage();
    }
  } catch (const std::out_of_range& e) {
    Platform::ConsoleWriteLine(u"out-of-range: " + Platform::Utf8ToUtf16(e.what()));
    return 2;
  } catch (const Ini::FileNotFoundException& e) {
    Platform::ConsoleWriteLine(u"file-not-found: " + e.Message());
    return 2;
  } catch (const Ini::Exception& e) {
    Platform::ConsoleWriteLine(u"ini: " + e.Message());
    return 2;
  } catch (const std::exception& e) {
    Platform::ConsoleWriteLine(u"error: " + Platform::Utf8ToUtf16(e.what()));
    return 2;
  }
  return 0;
}
