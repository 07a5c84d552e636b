#pragma once
// Sets an environment variable for the life of the object and restores the
// previous value afterwards. Changing TZ also re-reads the zone rules.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace TestSupport {

namespace Detail {
inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");  // an empty value removes the variable
  _tzset();
#else
  if (value) setenv(name, value, 1);
  else unsetenv(name);
  tzset();
#endif
}

// The zone that TZ named when the process started ("" when unset).
inline const std::string& StartZone() {
  static const std::string zone = [] {
    const char* tz = std::getenv("TZ");
    return std::string(tz ? tz : "");
  }();
  return zone;
}
// Taken before any test sets TZ.
[[maybe_unused]] inline const std::string& kStartZone = StartZone();
}  // namespace Detail

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Detail::SetEnv(name, value);
  }
  ~ScopedEnv() { Detail::SetEnv(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Why the Windows build's rules for a zone cannot be checked here, or null.
inline const char* UncheckableZone([[maybe_unused]] const std::string& tz) {
#ifdef _WIN32
  // The zone data flags Irish winter as daylight time with a negative
  // saving; Wine finds no Windows zone like that and keeps summer time past
  // the end of October (a Windows machine uses GMT Standard Time instead).
  if (tz == "Europe/Dublin") return "Wine maps Europe/Dublin's negative daylight saving to no faithful Windows zone";
#endif
  return nullptr;
}

// Shorthand for a zone: a POSIX TZ text ("UTC-8" is eight hours east) or a
// zone database name ("Europe/Berlin").
class ScopedZone : public ScopedEnv {
 public:
  explicit ScopedZone(const char* tz) : ScopedEnv("TZ", tz), tz_(tz ? tz : "") {}

  // Whether the platform layer's zone rules are now the asked zone's. On
  // POSIX they follow TZ. On Windows they are the system's zone, which a
  // process cannot change for itself; under Wine that is the zone TZ named
  // when the process started, so a row for another zone cannot run there.
  const std::string& Zone() const { return tz_; }
  bool Applies() const {
#ifdef _WIN32
    return tz_ == Detail::StartZone();
#else
    return true;
#endif
  }

 private:
  std::string tz_;
};

// Skips the running test when the zone it asks for cannot be set here.
#define QUORVIK_SKIP_UNLESS_ZONE_APPLIES(zone)                                                          \
  if (!(zone).Applies())                                                                                \
    GTEST_SKIP() << "The Windows zone rules are the process's own zone: run with TZ=" << (zone).Zone(); \
  if (const char* why = TestSupport::UncheckableZone((zone).Zone())) GTEST_SKIP() << why

}  // namespace TestSupport
