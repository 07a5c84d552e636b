#pragma once
// The program entry and the upload run.

#include <string>

#include "app/statistics.h"
#include "platform/http.h"
#include "platform/mutex.h"

namespace Quorvik {

class Program {
 public:
  // The program entry: sets the HTTP client's time-out to 300 seconds, runs
  // Process, then writes "Press any key exit!", waits for one key and
  // returns the exit code, always 0. A failure that Process does not handle
  // itself ends up here as one status line saying what failed and why,
  // followed by the same ending. Raises nothing.
  static int Main();

  // The run: single-instance guard, update check, game folder, progress
  // file, player name and identity, database, selection, chunked upload,
  // progress. Returns at each of its orderly ends; the newer-version path,
  // the identity and the database end the process themselves. Raises the
  // failures it does not handle (the version request, spawn.ini, the
  // progress file, the lock file), each with a message that names what
  // failed.
  static void Process();

  // The name under which the ranking server knows a game mode: the Chinese
  // name of one of the 25 English names the game client writes (exact,
  // case-sensitive match), otherwise the name itself; absent stays absent.
  // Returns a reference to a constant of the table or to name itself, so the
  // result lives as long as name does. Allocates nothing; raises nothing.
  static const OptionalText& ProcessGameMode(const OptionalText& name);

  // The machine-wide mutex "Global\VureviVAZUzodod", not owned until the
  // run waits for it. Made at first use, in the lock folder of the installed
  // RunSettings; never fails.
  static Platform::NamedMutex& UploadMutex();

  // The one HTTP client of the process, trusting the CA bundle of the
  // installed RunSettings. Made at first use; never fails.
  static Platform::HttpClient& UploadClient();

  // The full path of the progress file: the executable's folder followed by
  // "uploadcfg.dat". Raises Platform::FileError when the executable's folder
  // cannot be found.
  static const std::u16string& UploadConfigPath();
};

}  // namespace Quorvik
