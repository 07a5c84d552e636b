// One database read in a process of its own, for the benchmark rows that
// compare reads in fresh processes: a run reads its database once, early,
// into memory the process has never used, and the floors must pay the same.
//
//   quorvik_fresh_read MODE PATH
//
// MODE is "ours" (StatisticsManager on PATH), "read4096" (the file through
// 4096-byte read calls, every byte touched), "mmap" (the file mapped, one pass
// over every byte) or "whole" (the file into a new buffer of its size, by
// read calls as large as the rest of the file). Prints one line: the CPU
// time of that work in seconds (user and system, page faults included), its
// wall time in seconds, and what it found (kept matches, or a checksum).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/statistics_manager.h"
#include "platform/utf.h"
#include "tools/read_floor.h"

namespace {

double Clock(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds every byte, so that no byte goes unread.
uint64_t Sum(const unsigned char* bytes, size_t size) {
  uint64_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += bytes[i];
  return sum;
}

int Fail(const char* what) {
  std::fprintf(stderr, "quorvik_fresh_read: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: quorvik_fresh_read ours|read4096|mmap|whole PATH");
  const std::string mode = argv[1];
  const char* path = argv[2];
  const double cpu0 = Clock(CLOCK_PROCESS_CPUTIME_ID);
  const double wall0 = Clock(CLOCK_MONOTONIC);
  uint64_t found = 0;
  if (mode == "ours") {
    // Left to the end of the process: freeing the records is not the read.
    auto* manager = new Quorvik::StatisticsManager(Platform::Utf8ToUtf16(path));
    found = manager->Matches.size();
  } else if (mode == "whole") {
    const Tools::FloorRead floor = Tools::ReadFloor(path);
    if (!floor.Opened) return Fail("cannot open the file");
    // One byte per page, so the buffer is mapped as a reader's would be.
    for (size_t i = 0; i < floor.Got; i += 4096) found += static_cast<unsigned char>(floor.Data[i]);
  } else {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return Fail("cannot open the file");
    const size_t size = static_cast<size_t>(st.st_size);
    if (mode == "read4096") {
      unsigned char buffer[4096];
      ssize_t n = 0;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) found += Sum(buffer, static_cast<size_t>(n));
    } else if (mode == "mmap") {
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map == MAP_FAILED) return Fail("cannot map the file");
      found = Sum(static_cast<const unsigned char*>(map), size);
      munmap(map, size);
    } else {
      return Fail("unknown mode");
    }
    close(fd);
  }
  const double cpu = Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  const double wall = Clock(CLOCK_MONOTONIC) - wall0;
  std::printf("%.6f %.6f %llu\n", cpu, wall, static_cast<unsigned long long>(found));
  return 0;
}
