#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/hot_path.h"
#include "platform/utf.h"

namespace Platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int e = errno) {
  FileError::Reason reason = FileError::Reason::Other;
  // ENOTDIR means that a component before the last is no folder, so nothing can exist under that
  // path.
  if (e == ENOENT || e == ENOTDIR) reason = FileError::Reason::NotFound;
  if (e == EACCES || e == EPERM) reason = FileError::Reason::AccessDenied;
  throw FileError(reason, what + " '" + path + "': " + std::strerror(e));
}

// A FIFO, a device or a socket is no file of the program's: reading one may
// block for ever or never end.
[[noreturn]] void FailNotRegular(const std::string& what, const std::string& path) {
  throw FileError(FileError::Reason::Other, what + " '" + path + "': Not a regular file");
}

QUORVIK_HOT_PATH std::string Native(std::u16string_view path) { return Utf16ToUtf8(path); }

// Whether the system can be given the path as it stands. A NUL would cut the
// name short, and a surrogate without its partner has no UTF-8 form (the
// conversion would put U+FFFD in its place): either way the system would be
// asked about some other file.
QUORVIK_HOT_PATH bool Nameable(std::u16string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c == u'\0') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

void CloseKeepingErrno(int fd) {
  const int e = errno;
  close(fd);
  errno = e;
}

// Opens the file for reading and examines what was opened. Non-blocking, so
// that a FIFO without a writer does not hold the open; for a regular file the
// flag changes nothing about reading. Returns the descriptor, or -1 with
// errno set when the open fails; raises FileError when what was opened
// cannot be examined.
QUORVIK_HOT_PATH int OpenForReading(const std::string& native, struct stat& st) {
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fstat(fd, &st) != 0) {
    CloseKeepingErrno(fd);
    Fail("Cannot open", native);
  }
  return fd;
}

// Writes all of the bytes at the descriptor's position. Returns false with
// errno set on a write error.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder part of a path, for opening the folder itself.
std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

// A rename is on the disk only once its folder is: flushed as far as the
// file system allows. The content is already replaced, so a file system that
// cannot flush a folder leaves nothing to report.
void FlushFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The folder refuses new files, not the file itself: no write access to the
// folder, or a read-only mount.
bool FolderRefusesNewFiles(int e) { return e == EACCES || e == EPERM || e == EROFS; }

// Rewrites an existing regular file in place, in one write: the bytes, then
// blanks up to the file's old length, so no tail of a longer old content
// stays. Returns false with errno set when the file cannot be opened for
// writing; raises FileError when it can but the write fails.
bool RewriteInPlace(const std::string& target, std::string_view bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  std::string content(bytes);
  if (static_cast<uint64_t>(st.st_size) > content.size()) content.resize(static_cast<size_t>(st.st_size), ' ');
  ssize_t n;
  do {
    n = pwrite(fd, content.data(), content.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0 || static_cast<size_t>(n) != content.size() || fsync(fd) != 0) {
    if (n >= 0 && static_cast<size_t>(n) != content.size()) errno = ENOSPC;
    CloseKeepingErrno(fd);
    Fail("Cannot write", target);
  }
  if (close(fd) != 0) Fail("Cannot write", target);
  return true;
}

}  // namespace

std::u16string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) Fail("Cannot find the executable", "/proc/self/exe");
    // readlink neither ends the text with a NUL nor reports a cut, so a result that fills the
    // buffer counts as cut short and is read again at double the size, 4096 then 8192.
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      return Utf8ToUtf16(path.substr(0, path.rfind('/') + 1));
    }
    buffer.resize(buffer.size() * 2);
  }
}

char16_t DirectorySeparator() { return u'/'; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative) {
  std::u16string out(folder);
  for (char16_t c : relative) out.push_back(c == u'\\' ? u'/' : c);
  return out;
}

namespace {
// A path the system cannot be given names no existing file or folder.
bool Examine(std::u16string_view path, struct stat& st) {
  return Nameable(path) && stat(Native(path).c_str(), &st) == 0;
}
}  // namespace

bool FileExists(std::u16string_view path) {
  struct stat st {};
  return Examine(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
  struct stat st {};
  return Examine(path, st) && S_ISDIR(st.st_mode);
}

QUORVIK_HOT_PATH bool ReadFileIfExists(std::u16string_view path, std::string& bytes) {
  if (!Nameable(path)) return false;
  const std::string native = Native(path);
  struct stat st {};
  const int fd = OpenForReading(native, st);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    // Refused: whether a regular file stands there decides between "not
    // there" and the failure to open it.
    const int e = errno;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fail("Cannot open", native, e);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // The size the file has now is only a hint (it may still grow or shrink):
  // it lets the bytes be read straight into a buffer of the right size. One
  // byte more lets the end be seen without a regrowth: a read that leaves
  // the buffer short once the hinted size is in has met the end of a file
  // on the disk. A file of the system's own (in /proc) tells a size of 0
  // and gives its content in pieces: it is read until a read gives nothing.
  const uint64_t hint = static_cast<uint64_t>(st.st_size);
  std::string out(hint < SIZE_MAX / 4 ? static_cast<size_t>(hint) + 1 : size_t{65536}, '\0');
  size_t size = 0;
  for (;;) {
    if (size == out.size()) out.resize(out.size() * 2);
    const size_t wanted = out.size() - size;
    const ssize_t n = read(fd, out.data() + size, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      CloseKeepingErrno(fd);
      Fail("Cannot read", native);
    }
    size += static_cast<size_t>(n);
    if (n == 0 || (hint != 0 && size >= hint && static_cast<size_t>(n) < wanted)) break;
  }
  close(fd);
  out.resize(size);
  bytes = std::move(out);
  return true;
}

// The temporary file has one fixed name beside the file. Whatever stands at
// that name when a write begins is a leftover of a run that was killed while
// writing, or something planted there: it is removed first (unlink removes
// a link itself, never its target), and the temporary file is then created
// exclusively without following links, so that anything put there in
// between makes the create fail instead of being written through.
void WriteFileAtomically(std::u16string_view path, std::string_view bytes) {
  if (!Nameable(path)) Fail("Cannot create", Native(path), ENOENT);
  const std::string target = Native(path);
  const std::string temp = target + ".tmp";
  const int removed = unlink(temp.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A leftover that the folder would not let go of stands for the
    // folder's refusal, not for the name being taken.
    const int e = errno == EEXIST && FolderRefusesNewFiles(removed) ? removed : errno;
    // A folder that takes no new file still lets a writable file be
    // rewritten; that loses the all-or-nothing replace but keeps the content.
    if (FolderRefusesNewFiles(e) && RewriteInPlace(target, bytes)) return;
    Fail("Cannot create", temp, e);
  }
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
    CloseKeepingErrno(fd);
    const int e = errno;
    unlink(temp.c_str());
    Fail("Cannot write", temp, e);
  }
  if (close(fd) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    Fail("Cannot write", temp, e);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    Fail("Cannot replace", target, e);
  }
  FlushFolder(target);
}

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) : path_(path) {
  const std::string native = Native(path);
  if (!Nameable(path)) Fail("Cannot open", native, path.find(u'\0') != std::u16string_view::npos ? EINVAL : ENOENT);
  struct stat st {};
  const int fd = OpenForReading(native, st);
  if (fd < 0) Fail("Cannot open", native);
  // Anything but a regular file is refused before a byte is read.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) Fail("Cannot open", native, EISDIR);
    FailNotRegular("Cannot open", native);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    CloseKeepingErrno(fd);
    Fail("Cannot open", native);
  }
  handle_ = fd;
}

ReadOnlyFile::~ReadOnlyFile() { close(static_cast<int>(handle_)); }

void ReadOnlyFile::Seek(uint64_t offset) {
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    const int e = errno;
    Fail("Cannot seek", Native(path_), e);
  }
}

size_t ReadOnlyFile::Read(void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) {
      const int e = errno;
      Fail("Cannot read", Native(path_), e);
    }
  }
}

uint64_t ReadOnlyFile::Size() {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) Fail("Cannot read", "file");
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace Platform
