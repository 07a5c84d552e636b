// Feeds arbitrary text to every typed converter. A text that a converter
// accepts must give a value that is written and read back to the same value,
// and nothing may crash, overflow or leak.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/configuration.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace {

using namespace Ini;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameValue(const Value& a, const Value& b) {
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()->Kind()) {
    case TypeKind::Double: {
      const double x = a.Get<double>(), y = b.Get<double>();
      return std::isnan(x) ? std::isnan(y) : std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
    }
    case TypeKind::Single: {
      const float x = a.Get<float>(), y = b.Get<float>();
      return std::isnan(x) ? std::isnan(y) : std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
    }
    case TypeKind::Decimal: {
      const Decimal& x = a.Get<Decimal>();
      const Decimal& y = b.Get<Decimal>();
      return x == y && x.Scale == y.Scale;
    }
    case TypeKind::DateTime: {
      // Written to the second, without kind.
      const int64_t t = a.Get<DateTime>().Ticks();
      return b.Get<DateTime>().Ticks() == t - t % Platform::TicksPerSecond &&
             b.Get<DateTime>().Kind() == DateTimeKind::Unspecified;
    }
    default: return a.PlainText() == b.PlainText();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A leading 0xFF byte marks UTF-16LE (any code units, NULs and lone
  // surrogates included); otherwise the bytes are UTF-8.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text =
      size > 0 && data[0] == 0xFF ? Platform::Utf16LeToUtf16(bytes.substr(1)) : Platform::Utf8ToUtf16(bytes);
  static const Type color = Types::Enumeration(u"Fuzz.Color", {{u"Red", 0}, {u"Green", 1}, {u"Blue", -7}});
  for (const Configuration::ConverterEntry& entry : Configuration::ConvertersByType()) {
    const Type target = entry.Key == Types::AnyEnumeration() ? color : entry.Key;
    const MaybeValue value = entry.Converter->TryConvertFromString(text, target);
    if (!value) continue;
    Check(value->GetType() == target);
    const std::u16string written = entry.Converter->ConvertToString(*value);
    const MaybeValue back = entry.Converter->TryConvertFromString(written, target);
    Check(back.has_value());
    Check(SameValue(*value, *back));
  }
  return 0;
}
