#include "platform/console.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the child writes until it closes its end or the time is up.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
  std::string out;
  const auto end = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;  // a pseudo-terminal reports EIO once the child is gone
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Waits for the child; kills it if it is still running after the limit.
bool ExitedInTime(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// After the wait the child reports whether the terminal got its line editing
// and echo back.
[[noreturn]] void WaitThenReport() {
  Platform::ConsoleWaitKey();
  termios after{};
  const bool restored = tcgetattr(STDIN_FILENO, &after) == 0 && (after.c_lflag & ICANON) && (after.c_lflag & ECHO);
  std::fputs(restored ? "|returned,restored" : "|returned", stdout);
  std::fflush(stdout);
  _exit(0);
}

struct KeyCase {
  const char* name;
  std::string key;   // the bytes the terminal delivers for one key press
  std::string echo;  // what the program shows
};

class ConsoleWaitKeyTerminal : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleWaitKeyTerminal, ReadsOneKeyWithoutEnterAndEchoesItOnce) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) WaitThenReport();

  // Press the key only once the wait has switched line editing off, so the
  // terminal's own echo cannot be what the test sees.
  termios t{};
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  bool raw = false;
  while (Clock::now() < deadline) {
    if (tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON)) {
      raw = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(raw) << "the wait never switched the terminal to single keys";
  EXPECT_FALSE(t.c_lflag & ECHO);
  ASSERT_EQ(write(master, GetParam().key.data(), GetParam().key.size()), static_cast<ssize_t>(GetParam().key.size()));
  const std::string out = ReadUntilClosed(master, std::chrono::seconds(10));
  EXPECT_TRUE(ExitedInTime(pid, std::chrono::seconds(10)));
  close(master);
  EXPECT_EQ(out, GetParam().echo + "|returned,restored");
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleWaitKeyTerminal,
                         testing::Values(KeyCase{"letter", "x", "x"}, KeyCase{"non_ascii", "\xC3\xA9", "\xC3\xA9"},
                                         KeyCase{"arrow_key_shows_nothing", "\x1B[A", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

enum class Input { OpenEmptyPipe, PipeWithAKey, DevNull };

class ConsoleWaitKeyRedirected : public testing::TestWithParam<Input> {};

TEST_P(ConsoleWaitKeyRedirected, ReturnsAtOnceAndEchoesNothing) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  if (GetParam() == Input::PipeWithAKey) {
    ASSERT_EQ(write(in[1], "x", 1), 1);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (GetParam() == Input::DevNull) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    } else {
      dup2(in[0], STDIN_FILENO);  // the write end stays open: a read would block
    }
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    WaitThenReport();
  }
  close(out[1]);
  const std::string got = ReadUntilClosed(out[0], std::chrono::seconds(10));
  EXPECT_TRUE(ExitedInTime(pid, std::chrono::seconds(10)));
  close(out[0]);
  close(in[0]);
  close(in[1]);
  EXPECT_EQ(got, "|returned");
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConsoleWaitKeyRedirected,
                         testing::Values(Input::OpenEmptyPipe, Input::PipeWithAKey, Input::DevNull),
                         [](const auto& test) {
                           switch (test.param) {
                             case Input::OpenEmptyPipe: return std::string("open_empty_pipe");
                             case Input::PipeWithAKey: return std::string("pipe_with_a_key");
                             default: return std::string("dev_null");
                           }
                         });

TEST(ConsoleWriteLine, WritesUtf8AndCrLf) {
  testing::internal::CaptureStdout();
  Platform::ConsoleWriteLine(u"J\u00F6rg");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "J\xC3\xB6rg\r\n");
}

}  // namespace
