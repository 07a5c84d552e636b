// The files facility against what may stand at a path: a FIFO, a device, a
// link, a name that cannot be given to the system, a file whose reads fail.
// Nothing here may block or read without end.

#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/utf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Platform::FileError;

std::u16string PathOf(const fs::path& p) { return Platform::U16(p.string()); }

struct RefusedCase {
  const char* Name;
  std::function<fs::path(const TestSupport::TempDir&)> Make;  // returns the path to read
  std::string Verb;                                           // the message: Verb '<path>': Reason
  std::string Reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, ReadFailsAtOnceNamingTheFile) {
  TestSupport::TempDir dir;
  const fs::path path = GetParam().Make(dir);
  try {
    Platform::ReadAllBytes(PathOf(path));
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().Verb + " '" + path.string() + "': " + GetParam().Reason);
  }
}

fs::path Fifo(const TestSupport::TempDir& dir) {
  const fs::path p = dir.Path() / "fifo";
  EXPECT_EQ(mkfifo(p.c_str(), 0666), 0);
  return p;
}

fs::path LinkTo(const TestSupport::TempDir& dir, const char* target) {
  const fs::path p = dir.Path() / "link";
  fs::create_symlink(target, p);
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(RefusedCase{"FifoWithoutWriter", Fifo, "Cannot open", "Not a regular file"},
                      RefusedCase{"LinkToAnEndlessDevice", [](const auto& d) { return LinkTo(d, "/dev/urandom"); },
                                  "Cannot open", "Not a regular file"},
                      RefusedCase{"Device", [](const auto&) { return fs::path("/dev/zero"); }, "Cannot open",
                                  "Not a regular file"},
                      RefusedCase{"Folder", [](const auto& d) { return d.Path(); }, "Cannot open", "Is a directory"},
                      // A regular file whose first read fails.
                      RefusedCase{"ReadError", [](const auto& d) { return LinkTo(d, "/proc/self/mem"); }, "Cannot read",
                                  "Input/output error"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(ReadAllBytes, LinkToARegularFileIsRead) {
  TestSupport::TempDir dir;
  const fs::path target = dir.Write("target", "content");
  fs::create_symlink(target, dir.Path() / "link");
  EXPECT_EQ(Platform::ReadAllBytes(PathOf(dir.Path() / "link")), "content");
}

// One open decides both whether a file is there and what it holds: where
// FileExists says no, nothing is read and nothing raised.
TEST(ReadFileIfExists, WhereNoRegularFileStandsItReturnsFalse) {
  TestSupport::TempDir dir;
  dir.Write("file", "content");
  EXPECT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0666), 0);
  const std::u16string folder = PathOf(dir.Path()) + u"/";
  const struct {
    const char* Name;
    std::u16string Path;
  } cases[] = {
      {"Missing", folder + u"missing"},
      {"MissingFolder", folder + u"missing/file"},
      {"FileTakenForAFolder", folder + u"file/inner"},
      {"Folder", PathOf(dir.Path())},
      {"FifoWithoutWriter", folder + u"fifo"},
      {"Device", u"/dev/zero"},
      {"LoneSurrogate", folder + u"file" + char16_t(0xD800)},
      {"Nul", folder + u"file" + char16_t(0) + u"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Platform::FileExists(c.Path), false);
    std::string bytes = "untouched";
    EXPECT_FALSE(Platform::ReadFileIfExists(c.Path, bytes));
    EXPECT_EQ(bytes, "untouched");
  }
}

TEST(ReadFileIfExists, ReadsWhatReadAllBytesReads) {
  TestSupport::TempDir dir;
  const std::string large(70000, 'x');
  const struct {
    const char* Name;
    fs::path Path;
  } cases[] = {
      {"Empty", dir.Write("empty", "")},
      {"Small", dir.Write("small", "a = 1\r\n")},
      {"Large", dir.Write("large", large)},
      {"Link", LinkTo(dir, (dir.Path() / "small").c_str())},
      // A file of the system's own tells no size and comes in pieces.
      {"SizeUntold", fs::path("/proc/self/maps")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes;
    ASSERT_TRUE(Platform::ReadFileIfExists(PathOf(c.Path), bytes));
    if (c.Path.string() == "/proc/self/maps") EXPECT_EQ(bytes.back(), '\n');
    else EXPECT_EQ(bytes, Platform::ReadAllBytes(PathOf(c.Path)));
  }
}

TEST(ReadFileIfExists, AFileThatFailsToReadRaises) {
  TestSupport::TempDir dir;
  const fs::path path = LinkTo(dir, "/proc/self/mem");
  std::string bytes;
  try {
    Platform::ReadFileIfExists(PathOf(path), bytes);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read '" + path.string() + "': Input/output error");
  }
}

// A surrogate without its partner has no byte form; converted with
// replacement it would name the file that has U+FFFD in its place.
TEST(Files, PathWithALoneSurrogateNamesNoFile) {
  TestSupport::TempDir dir;
  dir.Write("a\xEF\xBF\xBD", "replacement");
  fs::create_directory(dir.Path() / "d\xEF\xBF\xBD");
  const std::u16string folder = PathOf(dir.Path()) + u"/";
  ASSERT_TRUE(Platform::FileExists(folder + u"a\uFFFD"));
  for (const char16_t lone : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)}) {
    SCOPED_TRACE(static_cast<int>(lone));
    const std::u16string file = folder + u"a" + lone;
    EXPECT_FALSE(Platform::FileExists(file));
    EXPECT_FALSE(Platform::DirectoryExists(folder + u"d" + lone));
    EXPECT_THROW(Platform::ReadAllBytes(file), FileError);
    EXPECT_THROW(Platform::WriteFileAtomically(file, "x"), FileError);
  }
  EXPECT_EQ(dir.Read("a\xEF\xBF\xBD"), "replacement") << "the other file is untouched";
  // A whole pair names its own file.
  const std::u16string pair = folder + u"p\U0001F600";
  Platform::WriteFileAtomically(pair, "pair");
  EXPECT_TRUE(Platform::FileExists(pair));
  EXPECT_EQ(dir.Read("p\xF0\x9F\x98\x80"), "pair");
}

// The temporary file is never written through what stands at its name.
TEST(WriteFileAtomically, WhatStandsAtTheTemporaryNameIsRemovedNotWrittenThrough) {
  TestSupport::TempDir dir, outside;
  const fs::path target = outside.Write("precious", "keep me");
  struct Planted {
    const char* Name;
    std::function<void(const fs::path&)> Plant;
  } rows[] = {
      {"link to a file", [&](const fs::path& p) { fs::create_symlink(target, p); }},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(outside.Path() / "new", p); }},
      {"leftover", [&](const fs::path& p) { std::ofstream(p) << "1234567"; }},
      {"fifo", [&](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
  };
  for (const Planted& row : rows) {
    SCOPED_TRACE(row.Name);
    const fs::path file = dir.Write("progress", "old");
    row.Plant(dir.Path() / "progress.tmp");
    Platform::WriteFileAtomically(PathOf(file), "new");
    EXPECT_EQ(dir.Read("progress"), "new");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "progress.tmp")));
  }
  EXPECT_EQ(outside.Read("precious"), "keep me");
  EXPECT_FALSE(fs::exists(outside.Path() / "new"));
}

TEST(WriteFileAtomically, FolderAtTheTemporaryNameIsAnError) {
  TestSupport::TempDir dir;
  const fs::path file = dir.Write("progress", "old");
  fs::create_directory(dir.Path() / "progress.tmp");
  EXPECT_THROW(Platform::WriteFileAtomically(PathOf(file), "new"), FileError);
  EXPECT_EQ(dir.Read("progress"), "old");
}

// Without write access to the folder the file is rewritten in place, padded
// with blanks to its old length. Root passes every permission test.
TEST(WriteFileAtomically, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "root passes the folder's permission bits (the end-to-end test runs as nobody)";
  TestSupport::TempDir dir;
  const fs::path file = dir.Write("progress", "12345\r\n");
  fs::permissions(dir.Path(), fs::perms(0555));
  Platform::WriteFileAtomically(PathOf(file), "67");
  EXPECT_EQ(dir.Read("progress"), "67     ");
  Platform::WriteFileAtomically(PathOf(file), "123456789");
  EXPECT_EQ(dir.Read("progress"), "123456789");
  EXPECT_THROW(Platform::WriteFileAtomically(PathOf(dir.Path() / "missing"), "1"), FileError);
  fs::permissions(dir.Path(), fs::perms(0755));
}

}  // namespace
