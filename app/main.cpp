// The shipped program: its surroundings are the build's settings.

#include <utility>

#include "app/run_settings.h"
#include "platform/utf.h"

#ifndef QUORVIK_SERVER_URL
#define QUORVIK_SERVER_URL "https://ranking.example.invalid"
#endif

int main() {
  Quorvik::RunSettings settings;
  settings.ServerBaseAddress = Platform::Utf8ToUtf16(QUORVIK_SERVER_URL);
  while (!settings.ServerBaseAddress.empty() && settings.ServerBaseAddress.back() == u'/') {
    settings.ServerBaseAddress.pop_back();
  }
  // The lock in the machine's shared folder, the system's certificate store
  // and command interpreter: the defaults.
  return Quorvik::RunProgram(std::move(settings));
}
