#pragma once
// Takes the locale that the environment names (LC_ALL, LANG, ...) as the
// process's C and C++ locale for the life of a test, as the program itself
// does at start, so that the suites re-run under other locales really run
// under them; restores the previous locales afterwards.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace TestSupport {

class ScopedUserLocale {
 public:
  ScopedUserLocale() {
    if (const char* c = std::setlocale(LC_ALL, nullptr)) savedC_ = c;
    std::setlocale(LC_ALL, "");
    try {
      savedCpp_ = std::locale::global(std::locale(""));
    } catch (const std::exception&) {
      // An environment locale the C++ library cannot make: keep the classic one.
    }
  }
  ~ScopedUserLocale() {
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
  }
  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

 private:
  std::string savedC_ = "C";
  std::locale savedCpp_;
};

// A test that runs under the environment's locale.
class LocalizedTest : public ::testing::Test {
 private:
  ScopedUserLocale locale_;
};

}  // namespace TestSupport
