// The directory operations of the file layer, on the system's own file
// system: one table of cases runs on POSIX and on Windows, and both systems
// must give the same Win32 error numbers and the same codes.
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

#include "files/file_layer.h"
#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"
#include "platform/ascii.h"

namespace qn::files {
namespace {

enum class Op { kMake, kChange, kRemove };

const char* opName(Op op) {
  switch (op) {
    case Op::kMake:
      return "makeDirectory";
    case Op::kChange:
      return "changeDirectory";
    case Op::kRemove:
      return "removeDirectory";
  }
  return "";
}

bool run(FileLayer& layer, Op op, std::string_view name) {
  switch (op) {
    case Op::kMake:
      return layer.makeDirectory(name);
    case Op::kChange:
      return layer.changeDirectory(name);
    case Op::kRemove:
      return layer.removeDirectory(name);
  }
  return false;
}

struct DirectoryCase {
  Op op;
  std::string name;
  bool ok;
  // The platform's error number after a failure; nothing when the name is
  // refused before any call of the platform.
  std::optional<std::uint32_t> osError;
  std::uint16_t code;
};

// The cases run in order, each in the state the ones before it left.
TEST_F(FileLayerTest, DirectoryOperationsAnswerAlikeOnEverySystem) {
  writeBytes("file", "x");
  fs::create_directory("full");
  writeBytes("full/inside", "y");
  const fs::path start = fs::current_path();
  const std::string tooLong(1024, 'd');
  const DirectoryCase cases[] = {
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
  };
  layer().setLastError(9);
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(std::string(opName(c.op)) + " " + c.name.substr(0, 20));
    fault.clearCalls();
    EXPECT_EQ(run(layer(), c.op, c.name), c.ok);
    EXPECT_EQ(layer().lastError(), c.code);
    if (!c.ok && c.osError) {
      EXPECT_EQ(posix.lastError(), *c.osError);
    }
    // One call of the system (and the error query after a failure), or none
    // for a name that is too long.
    EXPECT_EQ(fault.calls().size() - fault.count(Call::kLastError), c.ok || c.osError ? 1u : 0u);
  }
  EXPECT_EQ(fs::current_path(), start);
  std::size_t left = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_TRUE(entry.path().filename() == "file" || entry.path().filename() == "full")
        << entry.path();
    ++left;
  }
  EXPECT_EQ(left, 2u);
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
