// The file layer on the system's own file system. One table of cases runs on
// POSIX and on Windows: the operations by name and on open files, and the
// platform calls under them that the layer cannot reach itself (attributes,
// locks beyond 32 bits, pipes). Both systems must give the same Win32 error
// numbers and the same codes, except in the few answers in which they differ
// by choice (docs/windows.md's table of names, docs/files.md's of two runs),
// which each case that meets one names for Windows.
//
// A test that changes the current directory changes it for the whole test
// process: each test goes back where it began, and the fixture's temporary
// folder brings back the directory from before the test even when a check
// fails on the way.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_layer.h"
#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"
#include "platform/ascii.h"
#include "platform/testing/readerless_pipe.h"
#include "platform/testing/system_platform.h"

namespace qn::files {
namespace {

enum class Op {
  // Directory operations of the layer.
  kMake,
  kChange,
  kRemove,
  // File operations of the layer by name; a move's two names are "from|to".
  kCreate,
  kCreateReadOnly,
  kCreateNew,
  kOpen,  // for reading and writing, and closed again
  kErase,
  kRename,
  kReplace,
  kExists,  // ok is the answer; the code stays as it was (9)
  // On the one file the layer holds open for reading: an open of the name,
  // a write of no bytes, its close.
  kOpenToKeep,
  kWriteNothing,
  kClose,
  // Platform calls, whose code is what the layer's table makes of their
  // error. kAttributes: ok when the name exists, and then the code is its
  // attributes.
  kAttributes,
  // On the one file held open through the platform for reading and writing:
  // an open of the name, locks and unlocks, its close.
  kHold,
  kLockFirstBytes,  // bytes 0 to 3
  kUnlockFirstBytes,
  kLockLastByte,     // the last byte of 64-bit offsets, 2^64 - 1
  kLockPastTheLast,  // two bytes from there: the range would wrap
  kLockAllButLast,   // from 0, 2^64 - 1 bytes
  kRelease,
  // The same through a second open of the name, held beside the first.
  kHoldOther,
  kOtherLockLastByte,
  kOtherLockNothingAt2,  // no bytes at offset 2
  kOtherLockNothingAt4,
  kReleaseOther,
  kWriteToPipe,  // a pipe whose reader is gone
};

struct Answer {
  bool ok;
  // The platform's error number after a failure; nothing when the name is
  // refused before any call of the platform.
  std::optional<std::uint32_t> osError;
  std::uint16_t code;
};

struct FileCase {
  Op op;
  std::string name;
  bool ok;
  std::optional<std::uint32_t> osError;
  std::uint16_t code;
  // What Windows answers where it differs by choice.
  std::optional<Answer> onWindows = std::nullopt;
};

bool isDirectoryOp(Op op) {
  return op == Op::kMake || op == Op::kChange || op == Op::kRemove;
}

// Runs the cases of one table, in order, each in the state the ones before
// it left.
class CaseRunner {
 public:
  CaseRunner(FileLayer& layer, FaultPlatform& os) : layer_(layer), os_(os) {}
  ~CaseRunner() {
    if (kept_ != kNoHandle) layer_.close(kept_);
    for (const platform::OsHandle h : {held_, other_})
      if (h != platform::kInvalidHandle) os_.closeHandle(h);
  }
  CaseRunner(const CaseRunner&) = delete;
  CaseRunner& operator=(const CaseRunner&) = delete;

  // The case's result, and for the platform's calls the code it stands for.
  bool run(Op op, const std::string& name, std::uint16_t& code);

 private:
  bool onLayer(Op op, const std::string& name);
  bool onPlatform(Op op, const std::string& name, std::uint16_t& code);
  bool lock(std::uint64_t offset, std::uint64_t length, bool locking,
            platform::OsHandle through = platform::kInvalidHandle) {
    const auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    const auto high = [](std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); };
    if (through == platform::kInvalidHandle) through = held_;
    return locking ? os_.lockFile(through, low(offset), high(offset), low(length), high(length))
                   : os_.unlockFile(through, low(offset), high(offset), low(length), high(length));
  }
  platform::OsHandle hold(const std::string& name) {
    return os_.createFile(name.c_str(), platform::kAccessRead | platform::kAccessWrite,
                          platform::kShareRead | platform::kShareWrite,
                          platform::Disposition::kOpenExisting, 0, false);
  }

  FileLayer& layer_;
  FaultPlatform& os_;
  Handle kept_ = kNoHandle;
  platform::OsHandle held_ = platform::kInvalidHandle;
  platform::OsHandle other_ = platform::kInvalidHandle;
};

std::pair<std::string, std::string> twoNames(const std::string& name) {
  const std::size_t bar = name.find('|');
  return {name.substr(0, bar), bar == std::string::npos ? "" : name.substr(bar + 1)};
}

bool CaseRunner::onLayer(Op op, const std::string& name) {
  const auto [from, to] = twoNames(name);
  switch (op) {
    case Op::kMake:
      return layer_.makeDirectory(name);
    case Op::kChange:
      return layer_.changeDirectory(name);
    case Op::kRemove:
      return layer_.removeDirectory(name);
    case Op::kCreate:
    case Op::kCreateReadOnly:
    case Op::kCreateNew:
    case Op::kOpen: {
      const Handle h = op == Op::kOpen ? layer_.open(name, ModeReadWrite)
                       : op == Op::kCreateNew
                           ? layer_.createNew(name, 0)
                           : layer_.create(name, op == Op::kCreate ? 0 : AttrReadOnly);
      if (h == kNoHandle) return false;
      const std::uint16_t code = layer_.lastError();
      layer_.close(h);
      layer_.setLastError(code);
      return true;
    }
    case Op::kErase:
      return layer_.remove(name) == 0;
    case Op::kRename:
      return layer_.rename(from, to) == 0;
    case Op::kReplace:
      return layer_.replace(from, to) == 0;
    case Op::kExists:
      return layer_.exists(name);
    case Op::kOpenToKeep:
      kept_ = layer_.open(name, ModeRead);
      return kept_ != kNoHandle;
    case Op::kWriteNothing:
      return layer_.write(kept_, "", 0) == 0 && layer_.lastError() == Code::kNone;
    case Op::kClose:
      layer_.close(kept_);
      kept_ = kNoHandle;
      return layer_.lastError() == Code::kNone;
    default:
      return false;
  }
}

bool CaseRunner::onPlatform(Op op, const std::string& name, std::uint16_t& code) {
  bool ok = false;
  constexpr std::uint64_t kLast = UINT64_MAX;
  switch (op) {
    case Op::kAttributes: {
      const std::uint32_t attributes = os_.getFileAttributes(name.c_str());
      ok = attributes != platform::kInvalidAttributes;
      if (ok) code = static_cast<std::uint16_t>(attributes);
      break;
    }
    case Op::kHold:
      held_ = hold(name);
      ok = held_ != platform::kInvalidHandle;
      break;
    case Op::kHoldOther:
      other_ = hold(name);
      ok = other_ != platform::kInvalidHandle;
      break;
    case Op::kOtherLockLastByte:
      ok = lock(kLast, 1, true, other_);
      break;
    case Op::kOtherLockNothingAt2:
    case Op::kOtherLockNothingAt4:
      ok = lock(op == Op::kOtherLockNothingAt2 ? 2 : 4, 0, true, other_);
      break;
    case Op::kReleaseOther:
      ok = os_.closeHandle(other_);
      other_ = platform::kInvalidHandle;
      break;
    case Op::kLockFirstBytes:
    case Op::kUnlockFirstBytes:
      ok = lock(0, 4, op == Op::kLockFirstBytes);
      break;
    case Op::kLockLastByte:
      ok = lock(kLast, 1, true);
      break;
    case Op::kLockPastTheLast:
      ok = lock(kLast, 2, true);
      break;
    case Op::kLockAllButLast:
      ok = lock(0, kLast, true);
      break;
    case Op::kRelease:
      ok = os_.closeHandle(held_);
      held_ = platform::kInvalidHandle;
      break;
    case Op::kWriteToPipe: {
      const test_support::ReaderlessPipe pipe;
      std::uint32_t done = 0;
      ok = os_.writeFile(pipe.writer(), "x", 1, &done);
      break;
    }
    default:
      break;
  }
  if (ok && op != Op::kAttributes) code = Code::kNone;
  if (!ok) code = mapOsError(os_.lastError());
  return ok;
}

bool CaseRunner::run(Op op, const std::string& name, std::uint16_t& code) {
  if (op >= Op::kAttributes) return onPlatform(op, name, code);
  const bool ok = onLayer(op, name);
  code = layer_.lastError();
  return ok;
}

TEST_F(FileLayerTest, OperationsAnswerAlikeOnEverySystem) {
  writeBytes("file", "x");
  fs::create_directory("full");
  writeBytes("full/inside", "y");
  const fs::path start = fs::current_path();
  const std::string tooLong(1024, 'd');
  // A path of 301 characters, beyond the 260 of Windows, in parts that any
  // file system takes.
  const std::string deep(200, 'p');
  const std::string deepFile = deep + "/" + std::string(100, 'f');
  const Answer refused{false, Win32Error::kInvalidName, 2};
  const Answer foundOnWindows{true, {}, 9};
  const FileCase cases[] = {
      // Directories.
      {Op::kMake, "new", true, {}, 0},
      {Op::kMake, "new", false, Win32Error::kAlreadyExists, 35},
      {Op::kMake, "file", false, Win32Error::kAlreadyExists, 35},
      {Op::kMake, "nodir\\x", false, Win32Error::kPathNotFound, 2},
      {Op::kMake, "file/x", false, Win32Error::kPathNotFound, 2},
      {Op::kMake, "", false, Win32Error::kPathNotFound, 2},
      {Op::kMake, "a*b", false, Win32Error::kInvalidName, 2},
      {Op::kMake, tooLong, false, {}, 2},
      {Op::kMake, "new\\inner", true, {}, 0},
      {Op::kMake, std::string("two\0ignored", 11), true, {}, 0},
      {Op::kRemove, "new/inner", true, {}, 0},
      {Op::kRemove, "new\\inner", false, Win32Error::kFileNotFound, 2},
      {Op::kRemove, "nodir\\x", false, Win32Error::kPathNotFound, 2},
      {Op::kRemove, "full", false, Win32Error::kDirNotEmpty, 5},
      {Op::kRemove, "file", false, Win32Error::kDirectory, 2},
      {Op::kRemove, "", false, Win32Error::kInvalidName, 2},
      {Op::kRemove, "tw?", false, Win32Error::kInvalidName, 2},
      {Op::kRemove, tooLong, false, {}, 2},
      {Op::kChange, "missing", false, Win32Error::kFileNotFound, 2},
      {Op::kChange, "nodir/x", false, Win32Error::kPathNotFound, 2},
      {Op::kChange, "file", false, Win32Error::kDirectory, 2},
      {Op::kChange, "", false, Win32Error::kInvalidName, 2},
      {Op::kChange, "n*", false, Win32Error::kInvalidName, 2},
      {Op::kChange, tooLong, false, {}, 2},
      // Into "new": names are now taken from there, and "new" itself, the
      // current directory, cannot be removed.
      {Op::kChange, "new", true, {}, 0},
      {Op::kMake, "inner", true, {}, 0},
      {Op::kRemove, "..\\new", false, Win32Error::kSharingViolation, 5},
      {Op::kChange, std::string("..\0/new", 7), true, {}, 0},
      {Op::kRemove, "new\\inner", true, {}, 0},
      {Op::kRemove, "new", true, {}, 0},
      {Op::kRemove, "two", true, {}, 0},
      // Attributes: what Windows gives a file from the moment it is made.
      {Op::kAttributes, "file", true, {}, platform::kAttrArchive},
      {Op::kCreateReadOnly, "ro", true, {}, 0},
      {Op::kAttributes, "ro", true, {}, platform::kAttrArchive | platform::kAttrReadOnly},
      {Op::kErase, "ro", false, Win32Error::kAccessDenied, 5},
      {Op::kCreate, "spare", true, {}, 0},
      {Op::kReplace, "spare|ro", false, Win32Error::kAccessDenied, 5},
      {Op::kErase, "spare", true, {}, 0},
      {Op::kAttributes, "full", true, {}, platform::kAttrDirectory},
      {Op::kAttributes, "missing", false, Win32Error::kFileNotFound, 2},
      // An empty name is a path not found.
      {Op::kCreate, "", false, Win32Error::kPathNotFound, 2},
      {Op::kOpen, "", false, Win32Error::kPathNotFound, 2},
      {Op::kErase, "", false, Win32Error::kPathNotFound, 2},
      {Op::kRename, "|file", false, Win32Error::kPathNotFound, 2},
      {Op::kRename, "file|", false, Win32Error::kPathNotFound, 2},
      {Op::kAttributes, "", false, Win32Error::kPathNotFound, 2},
      {Op::kExists, "", false, {}, 9},
      // A name that ends in a separator is a folder's.
      {Op::kCreate, "file/", false, Win32Error::kInvalidName, 2},
      {Op::kOpen, "file\\", false, Win32Error::kInvalidName, 2},
      {Op::kErase, "file/", false, Win32Error::kInvalidName, 2},
      {Op::kRename, "file/|moved", false, Win32Error::kInvalidName, 2},
      {Op::kAttributes, "file/", false, Win32Error::kPathNotFound, 2},
      {Op::kCreate, "new.txt/", false, Win32Error::kInvalidName, 2},
      {Op::kCreate, "nodir/new.txt/", false, Win32Error::kPathNotFound, 2},
      {Op::kOpen, "new.txt/", false, Win32Error::kFileNotFound, 2},
      {Op::kErase, "new.txt/", false, Win32Error::kFileNotFound, 2},
      {Op::kCreate, "full/", false, Win32Error::kAccessDenied, 5},
      {Op::kRemove, "file/", false, Win32Error::kInvalidName, 2},
      {Op::kChange, "file\\", false, Win32Error::kInvalidName, 2},
      {Op::kCreateNew, "file\\", false, Win32Error::kFileExists, 35},
      {Op::kCreateNew, "new.txt\\", false, Win32Error::kInvalidName, 2},
      {Op::kRename, "file|moved/", false, Win32Error::kDirectory, 2},
      {Op::kRename, "file|moved\\", false, Win32Error::kDirectory, 2},
      {Op::kAttributes, "full\\", true, {}, platform::kAttrDirectory},
      // A name moved onto itself stays; onto another, it is refused.
      {Op::kRename, "file|file", true, {}, 0},
      {Op::kRename, "full|full", true, {}, 0},
      {Op::kRename, "missing|missing", false, Win32Error::kFileNotFound, 2},
      {Op::kRename, "file|full", false, Win32Error::kAlreadyExists, 35},
      // A file the layer holds open for reading: it is not cut, and
      // Windows keeps it from being moved, replaced or erased.
      {Op::kOpenToKeep, "file", true, {}, 0},
      {Op::kWriteNothing, "", false, Win32Error::kAccessDenied, 5},
      {Op::kRename, "file|moved", true, {}, 0, Answer{false, Win32Error::kSharingViolation, 5}},
      {Op::kRename, "moved|file", true, {}, 0, Answer{false, Win32Error::kFileNotFound, 2}},
      {Op::kCreate, "other", true, {}, 0},
      {Op::kReplace, "other|file", true, {}, 0, Answer{false, Win32Error::kAccessDenied, 5}},
      {Op::kErase, "other", false, Win32Error::kFileNotFound, 2, Answer{true, {}, 0}},
      {Op::kErase, "file", true, {}, 0, Answer{false, Win32Error::kSharingViolation, 5}},
      {Op::kCreate, "file", true, {}, 0},
      {Op::kClose, "", true, {}, 0},
      // Locks of 64-bit ranges: up to the last offset, never wrapping past it.
      // Another open of the file is refused the same bytes, beyond 2^63 - 1
      // too; a range of no bytes conflicts with one that holds its offset
      // past the first byte.
      {Op::kHold, "file", true, {}, 0},
      {Op::kLockLastByte, "", true, {}, 0},
      {Op::kHoldOther, "file", true, {}, 0},
      {Op::kOtherLockLastByte, "", false, Win32Error::kLockViolation, 5},
      {Op::kLockPastTheLast, "", false, Win32Error::kInvalidParameter, 19},
      {Op::kLockFirstBytes, "", true, {}, 0},
      {Op::kOtherLockNothingAt2, "", false, Win32Error::kLockViolation, 5},
      {Op::kOtherLockNothingAt4, "", true, {}, 0},
      {Op::kReleaseOther, "", true, {}, 0},
      {Op::kLockAllButLast, "", false, Win32Error::kLockViolation, 5},
      {Op::kUnlockFirstBytes, "", true, {}, 0},
      {Op::kLockAllButLast, "", true, {}, 0},
      {Op::kLockFirstBytes, "", false, Win32Error::kLockViolation, 5},
      {Op::kRelease, "", true, {}, 0},
      // A pipe whose reader is gone.
      {Op::kWriteToPipe, "", false, Win32Error::kNoData, 32},
      // The names that each system takes by its own rules.
      {Op::kCreate, "dot.", true, {}, 0},
      {Op::kExists, "dot", false, {}, 9, foundOnWindows},
      {Op::kErase, "dot.", true, {}, 0},
      {Op::kCreate, "space ", true, {}, 0},
      {Op::kExists, "space", false, {}, 9, foundOnWindows},
      {Op::kErase, "space ", true, {}, 0},
      {Op::kCreate, "Case.txt", true, {}, 0},
      {Op::kExists, "CASE.TXT", false, {}, 9, foundOnWindows},
      {Op::kErase, "Case.txt", true, {}, 0},
      {Op::kExists, "NUL", false, {}, 9, foundOnWindows},
      {Op::kExists, "con", false, {}, 9, foundOnWindows},
      {Op::kCreate, "a<b", true, {}, 0, refused},
      {Op::kCreate, "a>b", true, {}, 0, refused},
      {Op::kCreate, "a|b", true, {}, 0, refused},
      {Op::kCreate, "a\"b", true, {}, 0, refused},
      {Op::kCreate, "a\001b", true, {}, 0, refused},
      {Op::kCreate, "a\x1f", true, {}, 0, refused},
      {Op::kErase, "a<b", true, {}, 0, refused},
      {Op::kErase, "a>b", true, {}, 0, refused},
      {Op::kErase, "a|b", true, {}, 0, refused},
      {Op::kErase, "a\"b", true, {}, 0, refused},
      {Op::kErase, "a\001b", true, {}, 0, refused},
      {Op::kErase, "a\x1f", true, {}, 0, refused},
      // A drive or a data stream to Windows; a character to POSIX and wine.
      {Op::kCreate, "ab:c", true, {}, 0},
      {Op::kErase, "ab:c", true, {}, 0},
      {Op::kMake, deep, true, {}, 0},
      {Op::kCreate, deepFile, true, {}, 0, Answer{false, Win32Error::kFilenameTooLong, 2}},
      {Op::kErase, deepFile, true, {}, 0, Answer{false, Win32Error::kFilenameTooLong, 2}},
      {Op::kRemove, deep, true, {}, 0},
  };
  CaseRunner runner(layer(), fault);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases) + ": " + c.name.substr(0, 20));
    const Answer want =
        platform::kSystemIsWindows && c.onWindows ? *c.onWindows : Answer{c.ok, c.osError, c.code};
    fault.clearCalls();
    layer().setLastError(9);
    std::uint16_t code = 0;
    EXPECT_EQ(runner.run(c.op, c.name, code), want.ok);
    EXPECT_EQ(code, want.code);
    if (!want.ok && want.osError) {
      EXPECT_EQ(posix.lastError(), *want.osError);
    }
    // A directory operation is one call of the system (and the error query
    // after a failure), or none for a name that is too long.
    if (isDirectoryOp(c.op)) {
      EXPECT_EQ(fault.calls().size() - fault.count(Call::kLastError),
                want.ok || want.osError ? 1u : 0u);
    }
  }
  EXPECT_EQ(fs::current_path(), start);
  std::size_t left = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(name == "file" || name == "full" || name == "ro") << entry.path();
    ++left;
  }
  EXPECT_EQ(left, 3u);
  EXPECT_EQ(readBytes("full/inside"), "y");
}

// The current directory and drive agree with the system's full path: the
// path less its root (the drive and the separator after it), and the drive
// letter where the path has one.
TEST_F(FileLayerTest, CurrentDirectoryAndDriveFollowTheChanges) {
  fs::create_directory("sub");
  const fs::path start = fs::current_path();
  const auto expectHere = [&](const char* where) {
    SCOPED_TRACE(where);
    const fs::path here = fs::current_path();
    layer().setLastError(9);
    EXPECT_EQ(fs::path(layer().currentDirectory()), here.relative_path());
    EXPECT_EQ(layer().lastError(), Code::kNone);
    const std::string root = here.root_name().string();
    const char drive = root.empty() ? '\0' : platform::upperAscii(root[0]);
    layer().setLastError(9);
    EXPECT_EQ(layer().currentDrive(), drive);
    EXPECT_EQ(layer().lastError(), Code::kNone);
  };
  expectHere("start");
  EXPECT_FALSE(layer().currentDirectory().empty());
  ASSERT_TRUE(layer().changeDirectory("sub"));
  EXPECT_EQ(fs::current_path(), start / "sub");
  expectHere("sub");
  ASSERT_TRUE(layer().changeDirectory("\\"));
  EXPECT_EQ(layer().currentDirectory(), "");
  expectHere("root");
  ASSERT_TRUE(layer().changeDirectory(start.string()));
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(FileLayerTest, CurrentDirectoryDropsTheDriveAndTheLeadingSeparators) {
  struct Case {
    const char* system;
    const char* text;
    char drive;
  };
  const Case cases[] = {
      {"C:\\DATA\\SUB", "DATA\\SUB", 'C'},
      {"c:\\", "", 'C'},
      {"Z:/tmp/x", "tmp/x", 'Z'},
      {"/home/data", "home/data", '\0'},
      {"/", "", '\0'},
      {"\\\\server\\share\\dir", "server\\share\\dir", '\0'},
      {"1:\\x", "1:\\x", '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    fault.setCurrentDirectoryAnswer(c.system);
    layer().setLastError(9);
    EXPECT_EQ(layer().currentDirectory(), c.text);
    EXPECT_EQ(layer().currentDrive(), c.drive);
    EXPECT_EQ(layer().lastError(), Code::kNone);
  }
}

}  // namespace
}  // namespace qn::files
