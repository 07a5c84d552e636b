#include "app/run_settings.h"

#include <clocale>
#include <exception>
#include <utility>

#include "app/program.h"
#include "platform/console.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

RunSettings WithRunner(RunSettings settings) {
  if (!settings.Commands) settings.Commands = std::make_shared<Platform::SystemCommandRunner>();
  return settings;
}

RunSettings& Installed() {
  static RunSettings settings = WithRunner({});
  return settings;
}

}  // namespace

void RunSettings::Install(RunSettings settings) { Installed() = WithRunner(std::move(settings)); }

const RunSettings& RunSettings::Current() { return Installed(); }

int RunProgram(RunSettings settings) {
  RunSettings::Install(std::move(settings));
  // Status lines use the user's regional settings for the time separator.
  std::setlocale(LC_ALL, "");
  try {
    return Program::Main();
  } catch (const std::exception& e) {
    // Nothing may escape: report, wait for the key as every other end does.
    Platform::ConsoleWriteLine(Platform::Utf8ToUtf16(e.what()));
  } catch (...) {
    Platform::ConsoleWriteLine(u"Unexpected failure.");
  }
  Platform::ConsoleWriteLine(u"Press any key exit!");
  Platform::ConsoleWaitKey();
  return 0;
}

}  // namespace Quorvik
