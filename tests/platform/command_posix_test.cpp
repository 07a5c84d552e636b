/*
 * Runs real command lines through SystemCommandRunner and checks both the text that comes back and
 * what the run leaves behind in the test process. RunCommandLine uses the default interpreter,
 * while the failure tests name their own program. The leak tests count open descriptors before and
 * after a run, and some also check that no child process remains.
 */
#include "platform/command.h"

#include <dirent.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/utf.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using Platform::U16;

// The system's interpreter.
std::u16string RunCommandLine(std::u16string_view commandLine) {
  return Platform::SystemCommandRunner().Run(commandLine);
}

size_t OpenDescriptors() {
  size_t count = 0;
  // The iterator's own descriptor for the directory is counted as well. It appears in every count,
  // so comparing two counts is still exact.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// With WNOHANG, waitpid gives 0 while a child is still running and a process id for one that ended
// without being reaped. Only -1 with ECHILD means there is none.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

struct OutputCase {
  const char* name;
  const char* command;
  std::u16string output;
  // Lets GoogleTest print a case by its name in failure messages.
  friend std::ostream& operator<<(std::ostream& os, const OutputCase& c) { return os << c.name; }
};

class RunCommandOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(RunCommandOutput, IsStandardOutputExactly) {
  EXPECT_EQ(RunCommandLine(U16(GetParam().command)), GetParam().output);
}

// The doubled backslashes leave the escapes to the shell's printf: octal 303 251 are the bytes C3
// A9, which decode to U+00E9. Trailing line breaks must survive, unlike in a shell's $(...).
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCommandOutput,
    testing::Values(OutputCase{"line_breaks_kept", "printf '  a\\r\\r\\nb\\n\\n'", u"  a\r\r\nb\n\n"},
                    OutputCase{"nothing", "true", u""},
                    OutputCase{"utf8_decoded", "printf '\\303\\251\\342\\202\\254'", u"\u00E9\u20AC"},
                    OutputCase{"error_stream_discarded", "echo out; echo err >&2", u"out\n"},
                    OutputCase{"metacharacters_reach_the_interpreter", "echo 'a;b' | tr ';' '&'", u"a&b\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RunCommand, ACommandThatReadsTheInputCannotKeepTheInterpreterWaiting) {
  // Whether the command or the interpreter gets "exit", the end of input
  // follows it, so the interpreter ends either way.
  const std::u16string out = RunCommandLine(u"cat; echo end");
  EXPECT_TRUE(out == u"end\n" || out == u"exit\nend\n") << Platform::Utf16ToUtf8(out);
}

TEST(RunCommand, ReadsALargeOutputToItsEnd) {
  // This is more than a Linux pipe holds by default, so the output has to be drained while the
  // command is still writing.
  const std::u16string out = RunCommandLine(u"head -c 1000000 /dev/zero | tr '\\0' x");
  EXPECT_EQ(out.size(), 1000000u);
  EXPECT_EQ(out.find_first_not_of(u'x'), std::u16string::npos);
}

TEST(RunCommand, AChattyErrorStreamDoesNotBlock) {
  // Far more than any pipe holds.
  EXPECT_EQ(RunCommandLine(u"head -c 4000000 /dev/zero >&2; echo done"), u"done\n");
}

TEST(RunCommand, InheritsWorkingDirectoryAndEnvironment) {
  TestSupport::TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  TestSupport::ScopedEnv var("QUORVIK_COMMAND_TEST", "inherited value");
  const std::u16string out = RunCommandLine(u"pwd; echo \"$QUORVIK_COMMAND_TEST\"");
  // The working directory belongs to the whole process, so it is put back before the check and
  // before the temporary folder goes away.
  std::filesystem::current_path(previous);
  // canonical resolves symbolic links in the temporary path, to match the directory that pwd
  // reports.
  EXPECT_EQ(out, U16(std::filesystem::canonical(dir.Path()).string() + "\ninherited value\n"));
}

TEST(RunCommand, ReleasesEveryHandleAndReapsTheChild) {
  const size_t before = OpenDescriptors();
  RunCommandLine(u"echo x");
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(NoChildLeft());
}

TEST(RunCommand, AnInterpreterThatCannotBeStartedRaisesWithItsReason) {
  const size_t before = OpenDescriptors();
  Platform::SystemCommandRunner missing(u"/nonexistent/quorvik/sh");
  try {
    missing.Run(u"echo x");
    FAIL() << "no error";
  } catch (const Platform::CommandError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/quorvik/sh"), std::string::npos) << e.what();
    // This is the system's text for ENOENT, so the reason for the failed start must reach the
    // exception along with the path.
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RunCommand, AnInterpreterThatReadsNothingFailsWithoutEndingTheProgram) {
  // /bin/true never reads its input: a command line larger than the pipe
  // must meet a closed pipe, which is an error, not a fatal signal.
  const size_t before = OpenDescriptors();
  Platform::SystemCommandRunner deaf(u"/bin/true");
  // 1 << 20 is 1,048,576 characters, one byte each in UTF-8, against the 64 KiB a Linux pipe holds
  // by default.
  EXPECT_THROW(deaf.Run(std::u16string(1 << 20, u'x')), Platform::CommandError);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
