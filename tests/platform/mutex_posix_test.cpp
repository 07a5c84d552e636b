// The machine-wide named mutex, seen from other processes.

#include "platform/mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/utf.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Platform::NamedMutex;

// The backslash cannot stay in a file name; the lock file for this name is Global_MutexTest.lock.
constexpr char16_t kName[] = u"Global\\MutexTest";

// Runs the function in a forked process; returns its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and buffered output that the child copied from the test program,
  // which would otherwise run or print twice.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and gives -1, which no test here expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NamedMutexLock : public ::testing::Test {
 protected:
  std::u16string Folder() const { return Platform::U16(dir_.Path().string() + "/"); }
  // Exit code 0: the child owned the mutex; 1: it was refused.
  int OtherProcessTries(std::chrono::milliseconds timeout) {
    return InChild([&] {
      NamedMutex m(kName, Folder());
      return m.Wait(timeout) ? 0 : 1;
    });
  }
  TestSupport::TempDir dir_;
};

TEST_F(NamedMutexLock, OneOwnerAtATime) {
  NamedMutex mutex(kName, Folder());
  EXPECT_EQ(Platform::Utf16ToUtf8(mutex.LockFilePath()), dir_.Path().string() + "/Global_MutexTest.lock");
  ASSERT_TRUE(mutex.Wait(0ms));
  EXPECT_TRUE(mutex.Wait(0ms)) << "an owner waiting again owns it still";
  EXPECT_EQ(OtherProcessTries(100ms), 1);
  // One Release is enough after two successful waits: ownership is not counted.
  mutex.Release();
  EXPECT_EQ(OtherProcessTries(100ms), 0);
  EXPECT_TRUE(mutex.Wait(0ms));
}

TEST_F(NamedMutexLock, WaiterGetsItWhenTheOwnerReleasesInTime) {
  NamedMutex mutex(kName, Folder());
  ASSERT_TRUE(mutex.Wait(0ms));
  const pid_t pid = fork();
  if (pid == 0) {
    NamedMutex m(kName, Folder());
    _exit(m.Wait(5000ms) ? 0 : 1);
  }
  // Gives the child time to begin waiting while the mutex is still owned; its limit of 5000 ms
  // leaves ample room after the release.
  std::this_thread::sleep_for(200ms);
  mutex.Release();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(NamedMutexLock, OwnerThatEndsWithoutReleasingFreesIt) {
  EXPECT_EQ(InChild([&] {
              NamedMutex m(kName, Folder());
              return m.Wait(0ms) ? 0 : 1;  // ends owning it
            }),
            0);
  NamedMutex mutex(kName, Folder());
  EXPECT_TRUE(mutex.Wait(0ms));
}

TEST_F(NamedMutexLock, ProgramStartedByTheOwnerDoesNotKeepIt) {
  // The owner starts a long-running program and ends; the program must not
  // have inherited the lock.
  int pidPipe[2];
  // The pipe brings back the process id of the program, which is a grandchild and otherwise
  // unknown to the test.
  ASSERT_EQ(pipe(pidPipe), 0);
  const pid_t owner = fork();
  if (owner == 0) {
    close(pidPipe[0]);
    NamedMutex m(kName, Folder());
    if (!m.Wait(0ms)) _exit(1);
    const pid_t program = fork();
    if (program == 0) {
      const int devnull = open("/dev/null", O_RDWR);
      // Detaches the program from the test's input and output, so that whatever reads the output
      // is not kept waiting by the sleeper.
      for (int fd = 0; fd < 3; ++fd) dup2(devnull, fd);
      execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (write(pidPipe[1], &program, sizeof program) != sizeof program) _exit(2);
    // Leaves without running the destructor of m, so only the end of the process can free the
    // mutex.
    _exit(0);
  }
  // With this end closed, read returns at once if the owner fails before it starts the program,
  // instead of blocking.
  close(pidPipe[1]);
  pid_t program = -1;
  ASSERT_EQ(read(pidPipe[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
  close(pidPipe[0]);
  int status = 0;
  waitpid(owner, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Signal 0 sends nothing and only checks that the process exists.
  ASSERT_EQ(kill(program, 0), 0) << "the program still runs";
  NamedMutex mutex(kName, Folder());
  // Some waiting is allowed because the program holds copies of the owner's descriptors until its
  // exec has taken place.
  EXPECT_TRUE(mutex.Wait(1000ms));
  kill(program, SIGKILL);
}

TEST_F(NamedMutexLock, LockFileIsReadableByEveryoneWhateverTheUmask) {
  // With this umask a file created as 0644 would end up as 0600, and other users could not open
  // it.
  const mode_t old = umask(077);
  NamedMutex mutex(kName, Folder());
  ASSERT_TRUE(mutex.Wait(0ms));
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(Platform::Utf16ToUtf8(mutex.LockFilePath()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(NamedMutexLock, LockFolderThatCannotBeUsedIsAnError) {
  // Construction succeeds even though the folder is missing; the error comes from Wait.
  NamedMutex mutex(kName, Platform::U16(dir_.Path().string() + "/missing/"));
  EXPECT_THROW(mutex.Wait(0ms), Platform::MutexError);
}

// Another user's instance is refused too, in a shared sticky folder such as
// /tmp, whoever created the lock file first.
TEST_F(NamedMutexLock, AnotherUsersInstanceIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::filesystem::permissions(dir_.Path(), static_cast<std::filesystem::perms>(01777));
  constexpr uid_t kNobody = 65534;
  // Exit codes: 0 owned the mutex, 1 refused, 2 raised MutexError, 3 could not change user. A
  // refusal must be 1, so failing to open root's lock file does not pass for one.
  auto asNobody = [&](std::chrono::milliseconds timeout, bool hold) {
    return InChild([&, timeout, hold] {
      // The group goes first: once the user id is given up, the process may no longer change its
      // group.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 3;
      NamedMutex m(kName, Folder());
      try {
        if (!m.Wait(timeout)) return 1;
      } catch (const Platform::MutexError&) {
        return 2;
      }
      if (hold) pause();  // until killed
      return 0;
    });
  };
  {
    // Root created the file and owns the mutex: nobody is refused.
    NamedMutex mutex(kName, Folder());
    ASSERT_TRUE(mutex.Wait(0ms));
    EXPECT_EQ(asNobody(100ms, false), 1);
    mutex.Release();
    EXPECT_EQ(asNobody(100ms, false), 0);
  }
  // Removed so that the next owner has to create the file itself, which makes it nobody's and not
  // root's.
  std::filesystem::remove(dir_.Path() / "Global_MutexTest.lock");
  // Nobody creates the file and holds the mutex: root is refused.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    NamedMutex m(kName, Folder());
    if (!m.Wait(0ms)) _exit(1);
    // Written only once the mutex is owned, so the read below returns when there is really
    // something to refuse.
    if (write(ready[1], "x", 1) != 1) _exit(4);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  NamedMutex mutex(kName, Folder());
  EXPECT_FALSE(mutex.Wait(100ms));
  // SIGKILL lets no code of the holder run, so the system itself has to free the mutex.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(mutex.Wait(1000ms));
}

}  // namespace
