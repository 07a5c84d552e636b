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

// Whether the path names a regular file, or a folder. A path the system
// cannot be given as it stands (one holding a NUL; on POSIX also one holding
// a surrogate without its partner, which has no byte form) names neither.
bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);

// Reads a whole regular file. Raises FileError, whose message names the
// file, also for a FIFO, a device or anything else that is not a plain file
// on the disk (refused at once, before a byte is read).
std::string ReadAllBytes(std::u16string_view path);

// Reads a whole regular file into bytes, as ReadAllBytes does. Returns
// false, bytes untouched, where FileExists would say that no regular file is
// there (nothing by that name, a folder, a FIFO, a path the system cannot be
// given); raises FileError as ReadAllBytes does for a file that is there but
// cannot be read. Costs one open where FileExists and ReadAllBytes together
// examine the path several times.
bool ReadFileIfExists(std::u16string_view path, std::string& bytes);

// Replaces the file's content atomically: the bytes go to a temporary file
// beside it (the path followed by ".tmp"), flushed to the disk, which is then
// renamed over it, so a crash leaves the old content or the new, never a
// partial file. Whatever stands at the temporary name beforehand (the
// leftover of a killed write, a planted link) is removed, never written
// through. Where the folder refuses the temporary file (no write access, a
// read-only mount) but the file itself exists and can be written, the file
// is rewritten in place in one write instead: the bytes, then blanks up to
// its old length where that was longer, so a reader of such a file must take
// trailing blanks as nothing. Two processes must not replace one file at the
// same time. Raises FileError, whose message names the file that failed.
void WriteFileAtomically(std::u16string_view path, std::string_view bytes);

// A file opened for sequential reading only; other programs may read it but
// (where the platform can refuse it) not write it meanwhile. Closed by the
// destructor on every path.
class ReadOnlyFile {
 public:
  // Raises FileError when the file cannot be opened or is not a regular file
  // on the disk (a folder, a FIFO, a device).
  explicit ReadOnlyFile(std::u16string_view path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Moves to an absolute offset. Raises FileError naming the file.
  void Seek(uint64_t offset);
  // Reads up to size bytes; returns how many were read, 0 at the end of the
  // file. Raises FileError naming the file on a read error.
  size_t Read(void* buffer, size_t size);
  // The file's size in bytes. Raises FileError.
  uint64_t Size();

 private:
  std::u16string path_;  // for the messages
  intptr_t handle_;
};

}  // namespace Platform
