// zone_probe ARG...: prints, one line per argument, what the platform layer
// answers from the Windows time-zone API, so that the Wine tests can compare
// it with known zone rules:
//   utc:TICKS            -> "OFFSET_TICKS AMBIGUOUS(0|1)"   (OffsetAtUtc)
//   local:TICKS:D(0|1)   -> "OFFSET_TICKS"                  (OffsetForLocal)
//   separator            -> the culture's time separator
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/utf.h"

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    for (const wchar_t* p = argv[i]; *p; ++p) arg.push_back(static_cast<char>(*p));
    if (arg.rfind("utc:", 0) == 0) {
      const Platform::UtcOffset o = Platform::OffsetAtUtc(std::strtoll(arg.c_str() + 4, nullptr, 10));
      std::printf("%lld %d\n", static_cast<long long>(o.OffsetTicks), o.AmbiguousDaylight ? 1 : 0);
    } else if (arg.rfind("local:", 0) == 0) {
      char* end = nullptr;
      const long long ticks = std::strtoll(arg.c_str() + 6, &end, 10);
      const bool daylight = end != nullptr && end[0] == ':' && end[1] == '1';
      std::printf("%lld\n", static_cast<long long>(Platform::OffsetForLocal(ticks, daylight)));
    } else if (arg == "separator") {
      std::printf("%s\n", Platform::Utf16ToUtf8(Platform::CultureTimeSeparator()).c_str());
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  return 0;
}
