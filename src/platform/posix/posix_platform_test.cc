#include "platform/posix/posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "gtest/gtest.h"
#include "platform/posix/process_start.h"
#include "platform/testing/special_files.h"
#include "testing/temp_dir.h"

namespace qn::platform {
namespace {

namespace fs = std::filesystem;

class PosixPlatformTest : public ::testing::Test {
 protected:
  OsHandle make(const char* name, std::uint32_t attributes = kAttrNormal) {
    return platform.createFile(name, kAccessRead | kAccessWrite, kShareRead | kShareWrite,
                               Disposition::kCreateAlways, attributes, true);
  }
  OsHandle openExisting(const char* name, std::uint32_t access = kAccessRead | kAccessWrite) {
    return platform.createFile(name, access, kShareRead | kShareWrite, Disposition::kOpenExisting,
                               0, true);
  }
  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test_support::TempDir dir;
  PosixPlatform platform;
};

TEST_F(PosixPlatformTest, BothSeparatorsSplitPaths) {
  fs::create_directory("sub");
  const OsHandle h = make("sub\\a.txt");
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t done = 0;
  ASSERT_TRUE(platform.writeFile(h, "xyz", 3, &done));
  EXPECT_TRUE(platform.closeHandle(h));
  EXPECT_EQ(readFile("sub/a.txt"), "xyz");
  EXPECT_EQ(platform.getFileAttributes("sub/a.txt"), kAttrArchive);
  EXPECT_EQ(platform.getFileAttributes("sub\\a.txt"), kAttrArchive);
  EXPECT_EQ(platform.getFileAttributes("sub"), kAttrDirectory);
  EXPECT_TRUE(platform.moveFile("sub\\a.txt", "sub/b.txt"));
  EXPECT_TRUE(platform.deleteFile("sub\\b.txt"));
  EXPECT_FALSE(fs::exists("sub/b.txt"));
}

TEST_F(PosixPlatformTest, WildcardNamesNeverExistAndCannotBeUsed) {
  writeFile("a.txt", "keep");
  for (const char* name : {"a?txt", "*.txt", "a.tx*", "?", "sub\\a?txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform.getFileAttributes(name), kInvalidAttributes);
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidName);
    EXPECT_EQ(openExisting(name), kInvalidHandle);
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidName);
    EXPECT_EQ(make(name), kInvalidHandle);
    EXPECT_FALSE(platform.deleteFile(name));
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidName);
    EXPECT_FALSE(platform.moveFile("a.txt", name));
    EXPECT_FALSE(platform.moveFile(name, "b.txt"));
  }
  // Nothing was made, removed or renamed.
  EXPECT_EQ(readFile("a.txt"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(PosixPlatformTest, ByteRangeLocksConflictBetweenTwoOpens) {
  writeFile("t.dbf", std::string(100, 'x'));
  const OsHandle first = openExisting("t.dbf");
  const OsHandle second = openExisting("t.dbf");
  ASSERT_NE(first, kInvalidHandle);
  ASSERT_NE(second, kInvalidHandle);

  ASSERT_TRUE(platform.lockFile(first, 10, 0, 10, 0));
  EXPECT_FALSE(platform.lockFile(second, 15, 0, 10, 0));
  EXPECT_EQ(platform.lastError(), Win32Error::kLockViolation);
  // A range beyond the end of the file, and one that does not overlap.
  EXPECT_TRUE(platform.lockFile(second, 20, 0, 5, 0));
  EXPECT_TRUE(platform.lockFile(second, 0, 1, 1, 0));  // offset 2^32
  EXPECT_FALSE(platform.lockFile(first, 0, 1, 1, 0));
  ASSERT_TRUE(platform.unlockFile(first, 10, 0, 10, 0));
  EXPECT_TRUE(platform.lockFile(second, 15, 0, 5, 0));
  // Closing an open drops its locks.
  EXPECT_TRUE(platform.closeHandle(second));
  EXPECT_TRUE(platform.lockFile(first, 0, 0, 100, 0));
  EXPECT_TRUE(platform.closeHandle(first));
}

// As in Win32: every lock is exclusive, also through a read-only handle and
// through the same handle, and only a range locked exactly so is unlocked.
TEST_F(PosixPlatformTest, LocksAreExclusiveWhateverTheAccess) {
  writeFile("t.dbf", std::string(100, 'x'));
  const OsHandle first = openExisting("t.dbf", kAccessRead);
  const OsHandle second = openExisting("t.dbf", kAccessRead);
  const OsHandle writer = openExisting("t.dbf");
  ASSERT_TRUE(platform.lockFile(first, 10, 0, 10, 0));
  for (const OsHandle h : {first, second, writer}) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(platform.lockFile(h, 19, 0, 5, 0));
    EXPECT_EQ(platform.lastError(), Win32Error::kLockViolation);
  }
  ASSERT_TRUE(platform.lockFile(writer, 30, 0, 10, 0));
  EXPECT_FALSE(platform.lockFile(second, 35, 0, 1, 0));
  EXPECT_EQ(platform.lastError(), Win32Error::kLockViolation);
  // Next to a locked range nothing overlaps. A range of no bytes conflicts
  // with one that holds its offset past the first byte (so never at 0), in
  // either order; two of them never conflict.
  const struct {
    OsHandle through;
    std::uint32_t offset;
    std::uint32_t length;
    bool lock;
    bool ok;
  } steps[] = {
      {first, 20, 10, true, true},  {second, 15, 0, true, false}, {second, 10, 0, true, true},
      {writer, 0, 5, true, true},   {second, 0, 0, true, true},   {second, 60, 0, true, true},
      {first, 55, 10, true, false}, {first, 60, 10, true, true},  {writer, 60, 0, true, true},
      {first, 60, 10, false, true}, {second, 60, 0, false, true}, {writer, 60, 0, false, true},
      {second, 0, 0, false, true},  {writer, 0, 5, false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.offset) + "+" + std::to_string(step.length));
    EXPECT_EQ(step.lock ? platform.lockFile(step.through, step.offset, 0, step.length, 0)
                        : platform.unlockFile(step.through, step.offset, 0, step.length, 0),
              step.ok);
    if (!step.ok) {
      EXPECT_EQ(platform.lastError(), Win32Error::kLockViolation);
    }
  }

  // Unlocks: only what this open locked, exactly as it was locked.
  const std::pair<OsHandle, std::uint32_t> notLocked[][2] = {
      {{second, 10}, {0, 10}},  // another open's range
      {{first, 10}, {0, 5}},    // a part of one
      {{first, 10}, {0, 20}},   // two that lie side by side
      {{first, 50}, {0, 1}},    // nothing there
  };
  for (const auto& c : notLocked) {
    SCOPED_TRACE(c[0].second);
    EXPECT_FALSE(platform.unlockFile(c[0].first, c[0].second, 0, c[1].second, 0));
    EXPECT_EQ(platform.lastError(), Win32Error::kNotLocked);
  }
  EXPECT_TRUE(platform.unlockFile(second, 10, 0, 0, 0));
  EXPECT_FALSE(platform.unlockFile(second, 10, 0, 0, 0));
  EXPECT_EQ(platform.lastError(), Win32Error::kNotLocked);
  ASSERT_TRUE(platform.unlockFile(first, 10, 0, 10, 0));
  EXPECT_FALSE(platform.lockFile(second, 25, 0, 1, 0)) << "the range beside it stays locked";
  EXPECT_TRUE(platform.lockFile(second, 10, 0, 10, 0));

  // A duplicate is the same open: it shares the locks, and its close keeps
  // them.
  OsHandle copy = kInvalidHandle;
  ASSERT_TRUE(platform.duplicateHandle(first, &copy));
  EXPECT_FALSE(platform.lockFile(copy, 20, 0, 1, 0));
  EXPECT_EQ(platform.lastError(), Win32Error::kLockViolation);
  EXPECT_TRUE(platform.closeHandle(copy));
  EXPECT_FALSE(platform.lockFile(writer, 20, 0, 1, 0));
  // The close of the open itself drops them.
  EXPECT_TRUE(platform.closeHandle(first));
  EXPECT_TRUE(platform.lockFile(writer, 20, 0, 1, 0));
  EXPECT_TRUE(platform.closeHandle(second));

  // A duplicate made before any lock shares the locks made after it, and
  // keeps them once its original has closed.
  const OsHandle later = openExisting("t.dbf");
  ASSERT_TRUE(platform.duplicateHandle(later, &copy));
  ASSERT_TRUE(platform.lockFile(later, 40, 0, 5, 0));
  EXPECT_FALSE(platform.lockFile(copy, 42, 0, 1, 0));
  EXPECT_TRUE(platform.closeHandle(later));
  EXPECT_FALSE(platform.lockFile(writer, 40, 0, 1, 0));
  EXPECT_TRUE(platform.unlockFile(copy, 40, 0, 5, 0));
  EXPECT_TRUE(platform.lockFile(writer, 40, 0, 1, 0));
  EXPECT_TRUE(platform.closeHandle(copy));
  EXPECT_TRUE(platform.closeHandle(writer));
}

// The locks of one process keep another process out, for read-only and
// writable handles alike.
TEST_F(PosixPlatformTest, LocksHoldAcrossProcesses) {
  writeFile("t.dbf", std::string(100, 'x'));
  const OsHandle reader = openExisting("t.dbf", kAccessRead);
  const OsHandle writer = openExisting("t.dbf");
  ASSERT_TRUE(platform.lockFile(reader, 0, 0, 10, 0));
  ASSERT_TRUE(platform.lockFile(writer, 20, 0, 10, 0));
  // From 2^62 to the last offset of 64 bits: the system holds the part up to
  // INT64_MAX.
  ASSERT_TRUE(platform.lockFile(writer, 0, 0x40000000u, 0, 0xC0000000u));

  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // One bit of the exit status for each check that went wrong.
    int wrong = 0;
    int bit = 1;
    for (const std::uint32_t access : {kAccessRead, kAccessRead | kAccessWrite}) {
      const OsHandle h = openExisting("t.dbf", access);
      for (const std::uint64_t offset :
           {5ull, 25ull, 0x4000000000000005ull, 0x7FFFFFFFFFFFFFFFull}) {
        if (platform.lockFile(h, static_cast<std::uint32_t>(offset),
                              static_cast<std::uint32_t>(offset >> 32), 1, 0) ||
            platform.lastError() != Win32Error::kLockViolation)
          wrong |= bit;
        bit <<= 1;
      }
      if (!platform.lockFile(h, 40 + access, 0, 1, 0)) wrong |= bit;
      bit <<= 1;
    }
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that went wrong, as bits";
  EXPECT_TRUE(platform.closeHandle(reader));
  EXPECT_TRUE(platform.closeHandle(writer));
}

TEST_F(PosixPlatformTest, ReadOnlyAttributeAndDispositions) {
  // Create-always truncates; open-existing needs the file.
  writeFile("f.txt", "old contents");
  OsHandle h = make("f.txt");
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t size = 99;
  ASSERT_TRUE(platform.getFileSize(h, &size));
  EXPECT_EQ(size, 0u);
  platform.closeHandle(h);
  EXPECT_EQ(openExisting("missing.txt"), kInvalidHandle);
  EXPECT_EQ(platform.lastError(), Win32Error::kFileNotFound);
  EXPECT_FALSE(fs::exists("missing.txt"));

  // A new read-only file: no write bits; it is neither opened for writing,
  // truncated nor deleted, but can be read.
  h = make("r.txt", kAttrReadOnly);
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t done = 0;
  ASSERT_TRUE(platform.writeFile(h, "data", 4, &done));
  platform.closeHandle(h);
  struct stat st;
  ASSERT_EQ(::stat("r.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(platform.getFileAttributes("r.txt"), kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(openExisting("r.txt", kAccessWrite), kInvalidHandle);
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(make("r.txt"), kInvalidHandle);
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_FALSE(platform.deleteFile("r.txt"));
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(readFile("r.txt"), "data");
  h = openExisting("r.txt", kAccessRead);
  ASSERT_NE(h, kInvalidHandle);
  platform.closeHandle(h);
}

TEST_F(PosixPlatformTest, FailuresGiveWin32Errors) {
  writeFile("file", "x");
  fs::create_directory("dir");
  struct Case {
    const char* name;
    Disposition disposition;
    std::uint32_t error;
  };
  const std::string longName(300, 'n');
  const Case cases[] = {
      {"missing", Disposition::kOpenExisting, Win32Error::kFileNotFound},
      {"file/x", Disposition::kOpenExisting, Win32Error::kPathNotFound},
      {"dir", Disposition::kOpenExisting, Win32Error::kAccessDenied},
      {"dir", Disposition::kCreateAlways, Win32Error::kAccessDenied},
      {"nodir/x", Disposition::kCreateAlways, Win32Error::kPathNotFound},
      {longName.c_str(), Disposition::kCreateAlways, Win32Error::kFilenameTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name).substr(0, 20));
    EXPECT_EQ(platform.createFile(c.name, kAccessRead, 0, c.disposition, 0, false), kInvalidHandle);
    EXPECT_EQ(platform.lastError(), c.error);
  }
  EXPECT_FALSE(platform.closeHandle(12345));
  EXPECT_EQ(platform.lastError(), Win32Error::kInvalidHandle);
  EXPECT_FALSE(platform.deleteFile("dir"));
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_FALSE(platform.deleteFile("missing"));
  EXPECT_EQ(platform.lastError(), Win32Error::kFileNotFound);
  // MoveFile never replaces; a missing source is a file not found, a
  // missing directory on either way a path not found.
  writeFile("other", "y");
  struct Move {
    const char* from;
    const char* to;
    std::uint32_t error;
  };
  const Move moves[] = {
      {"file", "other", Win32Error::kAlreadyExists},
      {"missing", "new", Win32Error::kFileNotFound},
      {"nodir/x", "new", Win32Error::kPathNotFound},
      {"file", "nodir/y", Win32Error::kPathNotFound},
      {"missing", "nodir/y", Win32Error::kFileNotFound},
      {"file", "other/y", Win32Error::kPathNotFound},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
    EXPECT_FALSE(platform.moveFile(m.from, m.to));
    EXPECT_EQ(platform.lastError(), m.error);
  }
  EXPECT_EQ(readFile("file"), "x");
  EXPECT_EQ(readFile("other"), "y");
  // Reading a handle opened for writing only is access denied.
  const OsHandle h =
      platform.createFile("file", kAccessWrite, 0, Disposition::kOpenExisting, 0, false);
  char c;
  std::uint32_t done = 7;
  EXPECT_FALSE(platform.readFile(h, &c, 1, &done));
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(done, 0u);
  platform.closeHandle(h);
}

TEST(Win32ErrorFromErrno, MapsTheKnownNumbersAndTheRestToReadFault) {
  const std::pair<int, std::uint32_t> cases[] = {
      {ENOENT, 2},      {ENOTDIR, 3},        {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5},
      {EPERM, 5},       {EISDIR, 5},         {EBADF, 6},    {ENOMEM, 8},  {EROFS, 19},
      {EEXIST, 80},     {EINVAL, 87},        {ENOSPC, 112}, {EFBIG, 112}, {EDQUOT, 112},
      {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EPIPE, 232},  {EIO, 30},    {ELOOP, 30},
      {EBUSY, 30},
  };
  for (const auto& [error, win32] : cases) EXPECT_EQ(win32ErrorFromErrno(error), win32) << error;
}

// The words for a failure are the system's own for the errno behind it,
// which a Win32 number alone cannot tell (a folder opened for writing is
// access denied, and "Is a directory"); other numbers get the words of the
// errno that stands for them.
TEST_F(PosixPlatformTest, ErrorTextsAreTheSystemsWordsForWhatFailed) {
  const std::pair<std::uint32_t, std::string> cases[] = {
      {Win32Error::kAccessDenied, std::strerror(EACCES)},
      {Win32Error::kPathNotFound, std::strerror(ENOENT)},
      {Win32Error::kDiskFull, std::strerror(ENOSPC)},
      {Win32Error::kFilenameTooLong, std::strerror(ENAMETOOLONG)},
      {9999, "error 9999"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(platform.errorText(error), text) << error;
  fs::create_directory("folder");
  EXPECT_EQ(make("folder"), kInvalidHandle);
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(platform.errorText(platform.lastError()), std::strerror(EISDIR));
  // A missing folder on the way, which the platform names itself, has the
  // words of the errno that stands for its number.
  EXPECT_EQ(make("no-such-folder/x"), kInvalidHandle);
  EXPECT_EQ(platform.errorText(platform.lastError()), std::strerror(ENOENT));
}

TEST_F(PosixPlatformTest, FilePointerSizeAndEnd) {
  const OsHandle h = make("p.bin");
  std::uint32_t done = 0;
  ASSERT_TRUE(platform.writeFile(h, "0123456789", 10, &done));
  std::uint32_t position = 0;
  EXPECT_TRUE(platform.setFilePointer(h, -3, MoveMethod::kEnd, &position));
  EXPECT_EQ(position, 7u);
  EXPECT_TRUE(platform.setFilePointer(h, -2, MoveMethod::kCurrent, &position));
  EXPECT_EQ(position, 5u);
  // Before the start: refused, the position stays.
  EXPECT_FALSE(platform.setFilePointer(h, -6, MoveMethod::kCurrent, &position));
  EXPECT_EQ(platform.lastError(), 131u);
  EXPECT_FALSE(platform.setFilePointer(h, -1, MoveMethod::kBegin, &position));
  // Beyond 32 bits: refused.
  ASSERT_TRUE(platform.setFilePointer(h, INT32_MAX, MoveMethod::kBegin, &position));
  ASSERT_TRUE(platform.setFilePointer(h, INT32_MAX, MoveMethod::kCurrent, &position));
  EXPECT_EQ(position, 0xFFFFFFFEu);
  EXPECT_FALSE(platform.setFilePointer(h, 2, MoveMethod::kCurrent, &position));
  EXPECT_EQ(platform.lastError(), Win32Error::kInvalidParameter);
  ASSERT_TRUE(platform.setFilePointer(h, 0, MoveMethod::kCurrent, &position));
  EXPECT_EQ(position, 0xFFFFFFFEu) << "the failed move left the position";

  ASSERT_TRUE(platform.setFilePointer(h, 4, MoveMethod::kBegin, &position));
  EXPECT_TRUE(platform.setEndOfFile(h));
  std::uint32_t size = 0;
  EXPECT_TRUE(platform.getFileSize(h, &size));
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(platform.setFilePointer(h, 0, MoveMethod::kBegin, &position));
  char buffer[16] = {};
  EXPECT_TRUE(platform.readFile(h, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "0123");
  EXPECT_TRUE(platform.readFile(h, buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(platform.getFileType(h), FileType::kDisk);
  platform.closeHandle(h);
}

// A write goes on after the system takes a part of it, and one that fails
// tells how much went out before: a descriptor that may not write, a full
// device, and a pipe that takes what its buffer holds and then refuses the
// rest (it does not wait, being non-blocking).
TEST_F(PosixPlatformTest, AWriteThatStopsShortTellsWhatWentOut) {
  writeFile("r.txt", "x");
  const OsHandle readOnly = openExisting("r.txt", kAccessRead);
  ASSERT_NE(readOnly, kInvalidHandle);
  std::uint32_t done = 9;
  EXPECT_FALSE(platform.writeFile(readOnly, "ab", 2, &done));
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(platform.closeHandle(readOnly));

  const OsHandle full = openExisting("/dev/full", kAccessWrite);
  ASSERT_NE(full, kInvalidHandle);
  EXPECT_FALSE(platform.writeFile(full, "ab", 2, &done));
  EXPECT_EQ(platform.lastError(), Win32Error::kDiskFull);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(platform.closeHandle(full));

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string bytes(std::size_t{1} << 22, 'p');
  EXPECT_FALSE(
      platform.writeFile(fds[1], bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done));
  std::uint32_t taken = 0;
  char piece[65536];
  for (ssize_t got; (got = ::read(fds[0], piece, sizeof piece)) > 0;)
    taken += static_cast<std::uint32_t>(got);
  EXPECT_GT(taken, 0u);
  EXPECT_EQ(done, taken) << "the part the pipe took";
  ::close(fds[0]);
  ::close(fds[1]);

  // Nothing to write asks nothing of the system, and no handle is no
  // descriptor.
  EXPECT_TRUE(platform.writeFile(98765, "", 0, &done));
  EXPECT_EQ(done, 0u);
  for (const std::uint32_t count : {0u, 2u}) {
    EXPECT_FALSE(platform.writeFile(-5, "ab", count, &done));
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidHandle);
  }
  std::uint32_t position = 7;
  for (const MoveMethod method : {MoveMethod::kBegin, MoveMethod::kCurrent, MoveMethod::kEnd}) {
    EXPECT_FALSE(platform.setFilePointer(-5, 0, method, &position));
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidHandle);
    EXPECT_FALSE(platform.setFilePointer(98765, 0, method, &position));
    EXPECT_EQ(platform.lastError(), Win32Error::kInvalidHandle);
  }
  EXPECT_EQ(position, 7u);
}

TEST_F(PosixPlatformTest, InheritanceAndDuplicates) {
  const OsHandle kept =
      platform.createFile("i.txt", kAccessWrite, 0, Disposition::kCreateAlways, kAttrNormal, false);
  const OsHandle inherited = openExisting("i.txt");
  EXPECT_NE(::fcntl(static_cast<int>(kept), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(::fcntl(static_cast<int>(inherited), F_GETFD) & FD_CLOEXEC, 0);
  OsHandle copy = kInvalidHandle;
  ASSERT_TRUE(platform.duplicateHandle(kept, &copy));
  EXPECT_NE(copy, kept);
  EXPECT_EQ(::fcntl(static_cast<int>(copy), F_GETFD) & FD_CLOEXEC, 0);
  std::uint32_t done = 0;
  EXPECT_TRUE(platform.writeFile(copy, "ab", 2, &done));
  for (OsHandle h : {kept, inherited, copy}) EXPECT_TRUE(platform.closeHandle(h));
  EXPECT_EQ(readFile("i.txt"), "ab");
}

TEST_F(PosixPlatformTest, FileTypes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(platform.getFileType(fds[0]), FileType::kPipe);
  ::close(fds[0]);
  ::close(fds[1]);
  const OsHandle null = openExisting("/dev/null");
  ASSERT_NE(null, kInvalidHandle);
  EXPECT_EQ(platform.getFileType(null), FileType::kChar);
  platform.closeHandle(null);
  EXPECT_EQ(platform.getFileType(98765), FileType::kUnknown);
  EXPECT_EQ(platform.lastError(), Win32Error::kInvalidHandle);
}

// A FIFO is opened without waiting for the other end and is seen as a pipe,
// and no read of it waits. Devices, and a FIFO that is only written, are
// left blocking, as Win32 reads and writes them: a full pipe makes a write
// wait for its reader rather than fail.
TEST_F(PosixPlatformTest, OpensOfSpecialFilesNeverWait) {
  ASSERT_TRUE(test_support::makeFifo("A1.dbf"));
  test_support::Watchdog watchdog(20);
  for (const std::uint32_t access : {kAccessRead, kAccessRead | kAccessWrite}) {
    SCOPED_TRACE(access);
    const OsHandle h = openExisting("A1.dbf", access);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(platform.getFileType(h), FileType::kPipe);
    char byte;
    std::uint32_t done = 9;
    platform.readFile(h, &byte, 1, &done);
    EXPECT_EQ(done, 0u) << "no data, and no wait for it";
    EXPECT_TRUE(platform.closeHandle(h));
  }
  // No reader: the open for writing fails at once.
  EXPECT_EQ(openExisting("A1.dbf", kAccessWrite), kInvalidHandle);
  // With a reader it opens, and writes as a Win32 pipe does.
  const OsHandle reader = openExisting("A1.dbf", kAccessRead);
  ASSERT_NE(reader, kInvalidHandle);
  const OsHandle writer = openExisting("A1.dbf", kAccessWrite);
  ASSERT_NE(writer, kInvalidHandle);
  EXPECT_EQ(::fcntl(static_cast<int>(writer), F_GETFL) & O_NONBLOCK, 0);
  std::uint32_t done = 0;
  EXPECT_TRUE(platform.writeFile(writer, "ab", 2, &done));
  EXPECT_EQ(done, 2u);
  EXPECT_TRUE(platform.closeHandle(writer));
  EXPECT_TRUE(platform.closeHandle(reader));

  const OsHandle device = openExisting("/dev/null");
  ASSERT_NE(device, kInvalidHandle);
  EXPECT_EQ(::fcntl(static_cast<int>(device), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_TRUE(platform.closeHandle(device));
}

// A symbolic link is seen as itself, as Win32 sees one: it exists wherever it
// leads, it is what a delete removes, and neither a create of a new file nor
// a replacing rename writes through it.
TEST_F(PosixPlatformTest, LinksAreSeenAsThemselves) {
  fs::create_directory("outside");
  writeFile("outside/kept.txt", "kept");
  writeFile("new.txt", "new");
  fs::create_symlink("outside/none.txt", "dangling");
  fs::create_symlink("outside/kept.txt", "to-file");
  fs::create_symlink("outside", "to-dir");

  EXPECT_EQ(platform.getFileAttributes("dangling"), kAttrArchive);
  EXPECT_EQ(platform.getFileAttributes("to-file"), kAttrArchive);
  EXPECT_EQ(platform.getFileAttributes("to-dir"), kAttrDirectory);

  for (const char* name : {"dangling", "to-file", "new.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform.createFile(name, kAccessRead | kAccessWrite, 0, Disposition::kCreateNew,
                                  kAttrNormal, false),
              kInvalidHandle);
    EXPECT_EQ(platform.lastError(), Win32Error::kFileExists);
  }
  EXPECT_FALSE(fs::exists("outside/none.txt"));
  EXPECT_EQ(readFile("new.txt"), "new");

  EXPECT_TRUE(platform.replaceFile("new.txt", "to-file"));
  EXPECT_FALSE(fs::is_symlink("to-file"));
  EXPECT_EQ(readFile("to-file"), "new");
  EXPECT_EQ(readFile("outside/kept.txt"), "kept");

  EXPECT_TRUE(platform.deleteFile("dangling"));
  EXPECT_FALSE(fs::is_symlink("dangling"));
  EXPECT_EQ(platform.getFileAttributes("dangling"), kInvalidAttributes);

  // A link to a folder is a folder's name: the removal of a file refuses it,
  // that of a folder removes the link itself, never the folder.
  EXPECT_FALSE(platform.deleteFile("to-dir"));
  EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
  EXPECT_TRUE(fs::is_symlink("to-dir"));
  EXPECT_TRUE(platform.removeDirectory("to-dir"));
  EXPECT_FALSE(fs::is_symlink("to-dir"));
  EXPECT_EQ(readFile("outside/kept.txt"), "kept");
}

// A create of a name the program chose never goes through a link found
// there, wherever it leads: it fails and leaves the link as it was. Only the
// create for a name the user gave follows one.
TEST_F(PosixPlatformTest, CreatesNeverGoThroughALinkUnlessAskedTo) {
  fs::create_directory("outside");
  writeFile("outside/victim.txt", "victim");
  const struct {
    const char* name;
    const char* target;
  } links[] = {
      {"to-file", "outside/victim.txt"},
      {"dangling", "outside/none.txt"},
      {"to-dir", "outside"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    fs::create_symlink(link.target, link.name);
    EXPECT_EQ(make(link.name), kInvalidHandle);
    EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
    EXPECT_EQ(fs::read_symlink(link.name), link.target);
  }
  EXPECT_EQ(readFile("outside/victim.txt"), "victim");
  EXPECT_FALSE(fs::exists("outside/none.txt"));

  for (const char* name : {"to-file", "dangling"}) {
    SCOPED_TRACE(name);
    const OsHandle h =
        platform.createFile(name, kAccessRead | kAccessWrite, 0,
                            Disposition::kCreateAlwaysThroughLink, kAttrNormal, true);
    ASSERT_NE(h, kInvalidHandle);
    std::uint32_t done = 0;
    EXPECT_TRUE(platform.writeFile(h, "new", 3, &done));
    platform.closeHandle(h);
    EXPECT_TRUE(fs::is_symlink(name));
  }
  EXPECT_EQ(readFile("outside/victim.txt"), "new");
  EXPECT_EQ(readFile("outside/none.txt"), "new");
}

// A file the create has just made is its own, even when the umask left it no
// permission at all; the read-only rule holds for it once it exists, for a
// privileged user as for any other.
TEST_F(PosixPlatformTest, ACreateTakesTheFileItMadeWhateverTheUmask) {
  const test_support::UmaskScope umask(0777);
  for (const Disposition disposition : {Disposition::kCreateAlways, Disposition::kCreateNew}) {
    const char* name = disposition == Disposition::kCreateNew ? "new.txt" : "always.txt";
    SCOPED_TRACE(name);
    const OsHandle h =
        platform.createFile(name, kAccessRead | kAccessWrite, 0, disposition, kAttrNormal, true);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(platform.getFileType(h), FileType::kDisk);
    std::uint32_t done = 0;
    EXPECT_TRUE(platform.writeFile(h, "data", 4, &done));
    EXPECT_TRUE(platform.closeHandle(h));
    EXPECT_EQ(fs::file_size(name), 4u);
    EXPECT_EQ(openExisting(name), kInvalidHandle);
    EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
    EXPECT_EQ(make(name), kInvalidHandle);
    EXPECT_EQ(platform.lastError(), Win32Error::kAccessDenied);
    EXPECT_EQ(fs::file_size(name), 4u);
  }
}

TEST_F(PosixPlatformTest, ReplaceFileReplacesOrTellsWhatIsMissing) {
  writeFile("a.txt", "a");
  writeFile("b.txt", "b");
  fs::create_directory("dir");
  EXPECT_TRUE(platform.replaceFile("a.txt", "b.txt"));
  EXPECT_EQ(readFile("b.txt"), "a");
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_TRUE(platform.replaceFile("b.txt", "c.txt"));  // no target: a plain rename
  EXPECT_EQ(readFile("c.txt"), "a");
  // A read-only file is not replaced, as it is not deleted.
  writeFile("ro.txt", "kept");
  fs::permissions("ro.txt", fs::perms::owner_read | fs::perms::group_read);
  const struct {
    const char* from;
    const char* to;
    std::uint32_t error;
  } failures[] = {
      {"c.txt", "ro.txt", Win32Error::kAccessDenied},
      {"missing.txt", "d.txt", Win32Error::kFileNotFound},
      {"c.txt", "nowhere/d.txt", Win32Error::kPathNotFound},
      {"c.txt", "dir", Win32Error::kAccessDenied},
      {"c.txt", "d?.txt", Win32Error::kInvalidName},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.to);
    EXPECT_FALSE(platform.replaceFile(f.from, f.to));
    EXPECT_EQ(platform.lastError(), f.error);
  }
  EXPECT_EQ(readFile("c.txt"), "a");
  EXPECT_EQ(readFile("ro.txt"), "kept");
}

TEST_F(PosixPlatformTest, ProcessCalls) {
  EXPECT_EQ(platform.setHandleCount(200), 200u);
  EXPECT_EQ(platform.setHandleCount(50), 50u);
  EXPECT_TRUE(platform.inheritedBlock().empty());
  EXPECT_EQ(platform.getStdHandle(StdStream::kInput), 0);
  EXPECT_EQ(platform.getStdHandle(StdStream::kOutput), 1);
  EXPECT_EQ(platform.getStdHandle(StdStream::kError), 2);
  EXPECT_EQ(platform.activeWindow(), 0);
  const std::string self = platform.moduleFileName();
  EXPECT_TRUE(fs::exists(self)) << self;
  ::setenv("QN_PLATFORM_TEST_VAR", "value", 1);
  EXPECT_EQ(platform.getEnv("QN_PLATFORM_TEST_VAR"), "value");
  ::unsetenv("QN_PLATFORM_TEST_VAR");
  EXPECT_EQ(platform.getEnv("QN_PLATFORM_TEST_VAR"), std::nullopt);
}

// The local time is the C library's for the same moment, whatever the
// machine's clock says: one of the seconds read just before and after it.
TEST_F(PosixPlatformTest, LocalTimeIsTheLibrarysForTheSameMoment) {
  auto libraryTime = [](std::time_t when) {
    std::tm tm{};
    ::localtime_r(&when, &tm);
    return LocalTime{
        static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
        static_cast<std::uint16_t>(tm.tm_mday),        static_cast<std::uint16_t>(tm.tm_hour),
        static_cast<std::uint16_t>(tm.tm_min),         static_cast<std::uint16_t>(tm.tm_sec)};
  };
  auto fields = [](const LocalTime& t) {
    return std::array<std::uint16_t, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
  };
  const std::time_t before = std::time(nullptr);
  const LocalTime t = platform.localTime();
  const std::time_t after = std::time(nullptr);
  bool matched = false;
  for (std::time_t when = before; when <= after && !matched; ++when)
    matched = fields(t) == fields(libraryTime(when));
  EXPECT_TRUE(matched) << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":"
                       << t.minute << ":" << t.second;
}

TEST(PosixPlatformExit, ExitsWithTheCode) {
  EXPECT_EXIT(
      {
        PosixPlatform platform;
        platform.exitProcess(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// Memory that runs out before the runtime has its own answer ends the
// process with the message it was given and exit code 1.
TEST(ProcessStartDeathTest, MemoryRunningOutAtStartUpEndsWithTheMessage) {
  EXPECT_EXIT(
      {
        endOnNoMemory("no memory at start-up\n");
        std::get_new_handler()();
      },
      ::testing::ExitedWithCode(1), "no memory at start-up");
}

}  // namespace
}  // namespace qn::platform
