#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/utf.h"

namespace Platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  const int e = errno;
  FileError::Reason reason = FileError::Reason::Other;
  if (e == ENOENT || e == ENOTDIR) reason = FileError::Reason::NotFound;
  if (e == EACCES || e == EPERM) reason = FileError::Reason::AccessDenied;
  throw FileError(reason, what + " '" + path + "': " + std::strerror(e));
}

std::string Native(std::u16string_view path) { return Utf16ToUtf8(path); }

}  // namespace

std::u16string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) Fail("Cannot find the executable", "/proc/self/exe");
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
// A path with a NUL cannot be examined: the system would see only the part
// before it, which may name some other file.
bool Examine(std::u16string_view path, struct stat& st) {
  const std::string native = Native(path);
  return native.find('\0') == std::string::npos && stat(native.c_str(), &st) == 0;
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

void WriteFileAtomically(std::u16string_view path, std::string_view bytes) {
  const std::string target = Native(path);
  const std::string temp = target + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot create", temp);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      close(fd);
      unlink(temp.c_str());
      errno = e;
      Fail("Cannot write", temp);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    errno = e;
    Fail("Cannot write", temp);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    errno = e;
    Fail("Cannot replace", target);
  }
}

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) {
  const std::string native = Native(path);
  // A NUL would cut the name short and open some other file.
  if (native.find('\0') != std::string::npos) {
    errno = EINVAL;
    Fail("Cannot open", native);
  }
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open", native);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    Fail("Cannot open", native);
  }
  handle_ = fd;
}

ReadOnlyFile::~ReadOnlyFile() { close(static_cast<int>(handle_)); }

void ReadOnlyFile::Seek(uint64_t offset) {
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) Fail("Cannot seek", "file");
}

size_t ReadOnlyFile::Read(void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) Fail("Cannot read", "file");
  }
}

uint64_t ReadOnlyFile::Size() {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) Fail("Cannot read", "file");
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace Platform
