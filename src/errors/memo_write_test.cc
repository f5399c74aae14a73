#include "errors/memo_write.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "errors/error_test_fixture.h"

namespace qn::errors {
namespace {

using core::Value;
using platform::Call;

class MemoWriteTest : public testing::ErrorFixture {
 protected:
  static Value write(const Value& name, const Value& text) {
    const std::array<Value, 2> args = {name, text};
    return MEMOWRIT(core::Args(args));
  }
  static void makeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

TEST_F(MemoWriteTest, WritesTheTextAndAnEndOfFileByte) {
  makeFile("memo.txt", std::string(300, 'x'));  // replaced, not overwritten in place
  EXPECT_TRUE(write(Value::text("memo.txt"), Value::text("abc\r")).asLogical());
  EXPECT_EQ(fileBytes("memo.txt"), "abc\r\x1A");

  EXPECT_TRUE(write(Value::text("empty.txt"), Value::text("")).asLogical());
  EXPECT_EQ(fileBytes("empty.txt"), "\x1A");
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
  EXPECT_FALSE(MEMOWRIT(core::Args()).asLogical());
  const Value one[] = {Value::text("keep.txt")};
  EXPECT_FALSE(MEMOWRIT(core::Args(one)).asLogical());
  EXPECT_EQ(fileBytes("keep.txt"), "kept");
  EXPECT_TRUE(fault_.calls().empty());
}

TEST_F(MemoWriteTest, FailuresGiveFalseAndStillCloseTheFile) {
  // The file cannot be made.
  fault_.failCall(Call::kCreateFile, 1, platform::Win32Error::kAccessDenied);
  EXPECT_FALSE(write(Value::text("denied.txt"), Value::text("abc")).asLogical());
  EXPECT_FALSE(std::filesystem::exists("denied.txt"));

  // The text cannot be written: the end byte is still tried and the file
  // closed.
  fault_.clearCalls();
  fault_.failCall(Call::kWriteFile, 1, platform::Win32Error::kDiskFull);
  EXPECT_FALSE(write(Value::text("full.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fault_.count(Call::kWriteFile), 2u);
  EXPECT_EQ(fault_.count(Call::kCloseHandle), 1u);
  EXPECT_EQ(fileBytes("full.txt"), "\x1A");

  // Only part of the text is written.
  fault_.shortenCall(Call::kWriteFile, 1, 2);
  EXPECT_FALSE(write(Value::text("short.txt"), Value::text("abcd")).asLogical());
  EXPECT_EQ(fileBytes("short.txt"), "ab\x1A");

  // No slot is free: nothing is written.
  takeAllSlots();
  EXPECT_FALSE(write(Value::text("noslot.txt"), Value::text("abc")).asLogical());
  EXPECT_EQ(fileBytes("noslot.txt"), "");
}

}  // namespace
}  // namespace qn::errors
