#pragma once
// What the program's surroundings decide about one run: which server it
// talks to, where the single-instance lock lives, which certificates it
// trusts and what runs its system commands. The program's own logic reads no
// environment variables and takes no arguments; the executable's main builds
// these settings and installs them before the run starts (the shipped one
// from the build settings, the end-to-end one from files beside itself).

#include <memory>
#include <string>

#include "platform/command.h"

namespace Quorvik {

struct RunSettings {
  // The ranking server's base address, scheme and host without a trailing
  // separator; the request paths are appended to it.
  std::u16string ServerBaseAddress;
  // The folder that holds the single-instance lock file, ending with a
  // separator; empty means the machine's shared folder, so that every user's
  // instance sees every other.
  std::u16string LockFolder;
  // A file of PEM certificates the HTTP client trusts in place of the
  // system's store; empty means the system's store.
  std::string CaBundle;
  // What runs the identity's and the download page's command lines; none
  // means the system's command interpreter.
  std::shared_ptr<Platform::CommandRunner> Commands;

  // Makes settings the ones every later reader sees, a missing command
  // runner replaced by the system's. Called once by main before the run;
  // the upload client and the lock, made at their first use, keep what they
  // read then. Raises nothing.
  static void Install(RunSettings settings);

  // Returns the installed settings; before any Install, the system's
  // command runner and otherwise empty values. Raises nothing.
  static const RunSettings& Current();
};

// The executable's whole life after main has built its settings: installs
// them, sets the locale the status lines follow, runs Program::Main, and
// reports whatever escapes it the way every other end does. Returns the exit
// code, always 0. Raises nothing.
int RunProgram(RunSettings settings);

}  // namespace Quorvik
