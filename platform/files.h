#pragma once
// Files and folders. Paths are UTF-16 inside the program and are converted
// here; "/" and "\\" both separate folders in a relative path given to
// JoinPath, so the program can keep the Windows names it was written with.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// A failure of the file system: missing file or folder, access refused,
// file held open for writing by another program (Windows), read error.
class FileError : public std::runtime_error {
 public:
  enum class Reason { NotFound, AccessDenied, SharingViolation, Other };
  FileError(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
  Reason GetReason() const { return reason_; }

 private:
  Reason reason_;
};

// The folder of the running executable (not the working directory), ending
// with the directory separator. Raises FileError when it cannot be found.
std::u16string ExecutableDirectory();

// The platform's directory separator ("/" on POSIX, "\\" on Windows).
char16_t DirectorySeparator();

// Joins a folder (ending with a separator, or empty) and a relative path
// written with "\\" or "/"; the result uses the platform's separator.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative);

bool FileExists(std::u16string_view path);       // a regular file
bool DirectoryExists(std::u16string_view path);  // a folder

// Reads a whole file. Raises FileError.
std::string ReadAllBytes(std::u16string_view path);

// Replaces the file's content atomically: the bytes go to a temporary file
// beside it, which is then renamed over it, so a crash leaves the old content
// or the new, never a partial file. Raises FileError.
void WriteFileAtomically(std::u16string_view path, std::string_view bytes);

// A file opened for sequential reading only; other programs may read it but
// (where the platform can refuse it) not write it meanwhile. Closed by the
// destructor on every path.
class ReadOnlyFile {
 public:
  // Raises FileError when the file cannot be opened.
  explicit ReadOnlyFile(std::u16string_view path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Moves to an absolute offset. Raises FileError.
  void Seek(uint64_t offset);
  // Reads up to size bytes; returns how many were read, 0 at the end of the
  // file. Raises FileError on a read error.
  size_t Read(void* buffer, size_t size);
  // The file's size in bytes. Raises FileError.
  uint64_t Size();

 private:
  intptr_t handle_;
};

}  // namespace Platform
