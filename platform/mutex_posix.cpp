#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/mutex.h"
#include "platform/utf.h"

namespace Platform {
namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

[[noreturn]] void Fail(const std::string& what, const std::u16string& path) {
  throw MutexError(what + " '" + Utf16ToUtf8(path) + "': " + std::strerror(errno));
}

// Opens the lock file, creating it where it is missing. An existing file is
// opened without O_CREAT: in a sticky shared folder the kernel may refuse
// O_CREAT on another user's file (fs.protected_regular), and that user's
// instance must still be seen. Read access is all flock needs, so the file
// is made readable by everyone and writable by its creator only. Opens are
// non-blocking, so a FIFO or a device planted at the name is refused at once
// (by the regular-file test below) instead of holding the open for ever;
// flock does not care about the flag.
int OpenLockFile(const std::u16string& path) {
  const std::string native = Utf16ToUtf8(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
      fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
      if (fd < 0 && errno == EEXIST) continue;  // another process created it first
      if (fd >= 0) fchmod(fd, 0644);            // whatever the umask took away
    }
    if (fd < 0) Fail("Cannot open the lock file", path);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      errno = EINVAL;
      Fail("Not a lock file", path);
    }
    return fd;
  }
  errno = EAGAIN;
  Fail("Cannot open the lock file", path);
}

}  // namespace

NamedMutex::NamedMutex(std::u16string_view name, std::u16string_view lockFolder) {
  path_ = lockFolder.empty() ? std::u16string(u"/tmp/") : std::u16string(lockFolder);
  for (char16_t c : name) {
    const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                       c == u'.' || c == u'_';
    path_.push_back(plain ? c : u'_');
  }
  path_ += u".lock";
}

NamedMutex::~NamedMutex() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool NamedMutex::Wait(std::chrono::milliseconds timeout) {
  if (owned_) return true;
  if (handle_ < 0) handle_ = OpenLockFile(path_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) {
      owned_ = true;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) Fail("Cannot lock", path_);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
  }
}

void NamedMutex::Release() {
  if (!owned_) return;
  flock(static_cast<int>(handle_), LOCK_UN);
  owned_ = false;
}

std::u16string NamedMutex::LockFilePath() const { return path_; }

}  // namespace Platform
