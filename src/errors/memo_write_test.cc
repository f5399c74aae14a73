#include "errors/memo_write.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "errors/error_test_fixture.h"

namespace qn::errors {
namespace {

using core::Value;
using platform::Call;

class MemoWriteTest : public testing::ErrorFixture {
 protected:
  Value write(const Value& name, const Value& text) {
    const std::array<Value, 2> args = {name, text};
    return MEMOWRIT(layer_, core::Args(args));
  }
  static void makeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The names in the test's folder, but the fixture's own diagnostics file.
  static std::set<std::string> folder() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.insert(entry.path().filename().string());
    names.erase("diagnostics.txt");
    return names;
  }
};

TEST_F(MemoWriteTest, WritesTheTextAndAnEndOfFileByte) {
  makeFile("memo.txt", std::string(300, 'x'));  // replaced, not overwritten in place
  EXPECT_TRUE(write(Value::text("memo.txt"), Value::text("abc\r")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "abc\r\x1A");

  EXPECT_TRUE(write(Value::text("empty.txt"), Value::text("")).asLogical());
  EXPECT_EQ(fileBytes("empty.txt"), "\x1A");
  EXPECT_EQ(folder(), (std::set<std::string>{"empty.txt", "memo.txt"}));
}

TEST_F(MemoWriteTest, TemporaryNamesThatAreTakenAreLeftAlone) {
  makeFile("memo.txt.~0", "someone's");
  makeFile("memo.txt.~1", "");
  EXPECT_TRUE(write(Value::text("memo.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "abc\x1A");
  EXPECT_EQ(fileBytes("memo.txt.~0"), "someone's");
  EXPECT_EQ(fileBytes("memo.txt.~1"), "");
  EXPECT_EQ(folder().size(), 3u);

  // With every temporary name taken, nothing is written.
  for (int n = 2; n < 100; ++n) makeFile("memo.txt.~" + std::to_string(n), "");
  EXPECT_FALSE(write(Value::text("memo.txt"), Value::text("new")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "abc\x1A");
  EXPECT_EQ(folder().size(), 101u);
}

// Another writer of the folder puts its own file at the temporary's name
// after the text was written and closed: that file is renamed into place,
// and the log is not what was written.
TEST_F(MemoWriteTest, ATemporarySwappedBeforeTheRenameIsNoSavedLog) {
  makeFile("memo.txt", "earlier\x1A");
  fault_.beforeCall(Call::kReplaceFile, 1, [] {
    makeFile("theirs", "theirs");
    std::filesystem::rename("theirs", "memo.txt.~0");
  });
  EXPECT_FALSE(write(Value::text("memo.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "theirs");
  EXPECT_EQ(folder(), std::set<std::string>{"memo.txt"});

  // Undisturbed, the name is the file written.
  EXPECT_TRUE(write(Value::text("memo.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "abc\x1A");
}

// A read-only file is not replaced, as it is not erased: it stays as it
// was, and nothing new is left beside it.
TEST_F(MemoWriteTest, AReadOnlyFileIsKept) {
  namespace fs = std::filesystem;
  makeFile("memo.txt", "earlier");
  fs::permissions("memo.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(write(Value::text("memo.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "earlier");
  EXPECT_EQ(fs::status("memo.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(folder(), std::set<std::string>{"memo.txt"});
  fs::permissions("memo.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(MemoWriteTest, ArgumentsThatAreNotTextTouchNothing) {
  makeFile("keep.txt", "kept");
  fault_.clearCalls();
  const std::array<Value, 2> cases[] = {
      {Value::text("keep.txt"), Value::integer(5)},
      {Value::text("keep.txt"), Value()},
      {Value::integer(1), Value::text("text")},
      {Value::logical(true), Value::text("text")},
  };
  for (const auto& c : cases) EXPECT_FALSE(write(c[0], c[1]).asLogical());
  EXPECT_FALSE(MEMOWRIT(layer_, core::Args()).asLogical());
  const Value one[] = {Value::text("keep.txt")};
  EXPECT_FALSE(MEMOWRIT(layer_, core::Args(one)).asLogical());
  EXPECT_EQ(fileBytes("keep.txt"), "kept");
  EXPECT_TRUE(fault_.calls().empty());
}

// A log that could not be written whole leaves the earlier file exactly as
// it was, and nothing new in the folder.
TEST_F(MemoWriteTest, AFailureKeepsTheEarlierFileAndLeavesNothing) {
  using platform::FaultPlatform;
  using platform::Win32Error::kDiskFull;
  const struct {
    const char* what;
    std::function<void(FaultPlatform&)> fault;
  } cases[] = {
      {"the file cannot be made",
       [](FaultPlatform& f) {
         f.failCall(Call::kCreateFile, 1, platform::Win32Error::kAccessDenied);
       }},
      {"the text is not written",
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 1, kDiskFull); }},
      {"the text is cut short", [](FaultPlatform& f) { f.shortenCall(Call::kWriteFile, 1, 2); }},
      {"the end byte is not written",
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 2, kDiskFull); }},
      {"the rename fails",
       [](FaultPlatform& f) {
         f.failCall(Call::kReplaceFile, 1, platform::Win32Error::kAccessDenied);
       }},
      {"the close fails",
       [](FaultPlatform& f) {
         f.failCall(Call::kCloseHandle, 1, platform::Win32Error::kDiskFull);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeFile("memo.txt", "earlier\x1A");
    c.fault(fault_);
    EXPECT_FALSE(write(Value::text("memo.txt"), Value::text("abcd")).asLogical());
    EXPECT_EQ(fileBytes("memo.txt"), "earlier\x1A");
    EXPECT_EQ(folder(), std::set<std::string>{"memo.txt"});
  }

  // No slot is free: nothing is touched, and no file is made.
  takeAllSlots();
  const std::set<std::string> before = folder();
  fault_.clearCalls();
  EXPECT_FALSE(write(Value::text("memo.txt"), Value::text("abc")).asLogical());
  EXPECT_FALSE(write(Value::text("new.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "earlier\x1A");
  EXPECT_EQ(folder(), before);
  EXPECT_EQ(fault_.count(Call::kCreateFile), 0u);
}

}  // namespace
}  // namespace qn::errors
