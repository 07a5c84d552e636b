#pragma once
// A named mutex shared by every process of the machine, whichever user runs
// it. Owned by at most one process at a time; when the owner ends, the
// mutex is free again whether or not it was released.
//
// On POSIX it is an advisory lock (flock) on a lock file named after the
// mutex in a folder that every user can write; the file stays behind and is
// reused. Its descriptor is close-on-exec, so a program started by the
// owner never keeps the mutex alive.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// The mutex or its lock file cannot be opened or waited for.
class MutexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NamedMutex {
 public:
  // name: the mutex's name, such as "Global\\Name". lockFolder: POSIX only,
  // the folder of the lock file, ending with a separator; empty means the
  // machine's shared temporary folder "/tmp/". Opens nothing yet and never
  // fails.
  explicit NamedMutex(std::u16string_view name, std::u16string_view lockFolder = {});
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits up to the time-out to own the mutex. Returns true when this
  // process owns it (at once if it already does), false when the time ran
  // out while another process held it. Raises MutexError when the mutex
  // cannot be opened.
  bool Wait(std::chrono::milliseconds timeout);

  // Gives up ownership; does nothing when this process does not own it.
  void Release();

  // The lock file's path (POSIX); empty elsewhere.
  std::u16string LockFilePath() const;

 private:
  std::u16string path_;
  intptr_t handle_ = -1;  // the open lock file (POSIX descriptor, Windows handle)
  bool owned_ = false;
};

}  // namespace Platform
