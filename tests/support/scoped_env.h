#pragma once
// Sets an environment variable for the life of the object and restores the
// previous value afterwards. Changing TZ also re-reads the zone rules.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace TestSupport {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
    tzset();
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1); else unsetenv(name_.c_str());
    tzset();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Shorthand for a zone: a POSIX TZ text ("UTC-8" is eight hours east) or a
// zone database name ("Europe/Berlin").
class ScopedZone : public ScopedEnv {
 public:
  explicit ScopedZone(const char* tz) : ScopedEnv("TZ", tz) {}
};

}  // namespace TestSupport
