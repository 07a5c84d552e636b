// zone_probe: answers zone questions from standard input, one per line, as
// the platform layer answers them, so that the Windows build (under Wine)
// can be compared with the POSIX build for the same zone:
//   utc TICKS            -> "OFFSET_TICKS AMBIGUOUS(0|1)"   (OffsetAtUtc)
//   local TICKS D(0|1)   -> "OFFSET_TICKS"                  (OffsetForLocal)
//   separator            -> the culture's time separator
#include <clocale>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/utf.h"

int main() {
  std::setlocale(LC_ALL, "");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op == "utc") {
      long long ticks = 0;
      in >> ticks;
      const Platform::UtcOffset o = Platform::OffsetAtUtc(ticks);
      std::printf("%lld %d\n", static_cast<long long>(o.OffsetTicks), o.AmbiguousDaylight ? 1 : 0);
    } else if (op == "local") {
      long long ticks = 0;
      int marked = 0;
      in >> ticks >> marked;
      std::printf("%lld\n", static_cast<long long>(Platform::OffsetForLocal(ticks, marked != 0)));
    } else if (op == "separator") {
      std::printf("%s\n", Platform::Utf16ToUtf8(Platform::CultureTimeSeparator()).c_str());
    } else if (!op.empty()) {
      std::fprintf(stderr, "unknown question: %s\n", line.c_str());
      return 2;
    }
  }
  return 0;
}
