#include "app/helper.h"

#include <string>

#include "platform/clock.h"
#include "platform/console.h"

namespace Quorvik {
namespace {

void AppendTwoDigits(std::u16string& out, int value) {
  out.push_back(static_cast<char16_t>(u'0' + value / 10));
  out.push_back(static_cast<char16_t>(u'0' + value % 10));
}

}  // namespace

void Helper::Print(std::u16string_view message) {
  const Platform::TimeOfDay now = Platform::LocalTimeOfDay();
  const std::u16string separator = Platform::CultureTimeSeparator();
  std::u16string line;
  line.reserve(16 + message.size());
  AppendTwoDigits(line, now.Hour);
  line += separator;
  AppendTwoDigits(line, now.Minute);
  line += separator;
  AppendTwoDigits(line, now.Second);
  line += u" | ";
  line += message;
  Platform::ConsoleWriteLine(line);
}

void Helper::WaitKeyAndExit() {
  Platform::ConsoleWaitKey();
  Platform::EndProcess(0);
}

}  // namespace Quorvik
