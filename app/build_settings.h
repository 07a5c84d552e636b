#pragma once
// What the build decides about the program's surroundings. The program's own
// logic reads no environment variables and takes no arguments; these values
// are fixed when it is built.
//
// The definitions live in app/build_settings.cpp and in nothing else that is
// part of quorvik_core, so a test executable may link its own definitions
// ahead of the library (tests/e2e/e2e_build_settings.cpp) without
// rebuilding the library.

#include <string>

namespace Quorvik::BuildSettings {

// Returns the ranking server's base address, scheme and host without a
// trailing separator: the build setting QUORVIK_SERVER_URL.
std::u16string ServerBaseAddress();

// Returns the folder that holds the single-instance lock file, ending with a
// separator; empty means the machine's shared folder, so that every user's
// instance sees every other.
std::u16string LockFolder();

}  // namespace Quorvik::BuildSettings
