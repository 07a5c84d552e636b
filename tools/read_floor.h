#pragma once
// The least a whole-file read can cost: the file into a new buffer of its
// size, by read calls as large as the rest of the file. The database
// benchmark's floor and the replay tool's read of the database, which
// stands for the run's own.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

namespace Tools {

struct FloorRead {
  bool Opened = false;           // false: the file could not be opened
  std::unique_ptr<char[]> Data;  // the buffer of the file's size
  size_t Size = 0;               // the file's size
  size_t Got = 0;                // the bytes read (less than Size if a read failed)
};

// Returns what was read; never throws for an unreadable file.
inline FloorRead ReadFloor(const char* path) {
  FloorRead r;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return r;
  }
  r.Opened = true;
  r.Size = static_cast<size_t>(st.st_size);
  r.Data.reset(new char[r.Size]);
  while (r.Got < r.Size) {
    const ssize_t n = read(fd, r.Data.get() + r.Got, r.Size - r.Got);
    if (n <= 0) break;
    r.Got += static_cast<size_t>(n);
  }
  close(fd);
  return r;
}

}  // namespace Tools
