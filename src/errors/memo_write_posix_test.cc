// Symbolic links, which a POSIX folder may hold where the log is written: a
// link of the log's name is replaced, and a link of a temporary name is left
// alone; neither is written through.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "errors/error_test_fixture.h"
#include "errors/memo_write.h"

namespace qn::errors {
namespace {

namespace fs = std::filesystem;
using core::Value;

class MemoWritePosixTest : public testing::ErrorFixture {
 protected:
  bool write(const char* name, const char* text) {
    const std::array<Value, 2> args = {Value::text(name), Value::text(text)};
    return MEMOWRIT(layer_, core::Args(args)).asLogical();
  }
};

TEST_F(MemoWritePosixTest, LinksAreReplacedOrLeftAloneNeverWrittenThrough) {
  fs::create_directory("outside");
  std::ofstream("outside/kept.txt", std::ios::binary) << "kept";
  fs::create_symlink("outside/kept.txt", "memo.txt");
  fs::create_symlink("outside/none.txt", "memo.txt.~0");
  EXPECT_TRUE(write("memo.txt", "abc"));
  EXPECT_FALSE(fs::is_symlink("memo.txt"));
  EXPECT_EQ(fileBytes("memo.txt"), "abc\x1A");
  EXPECT_EQ(fileBytes("outside/kept.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink("memo.txt.~0"));
  EXPECT_FALSE(fs::exists("outside/none.txt"));
  EXPECT_FALSE(fs::exists("memo.txt.~1"));
}

}  // namespace
}  // namespace qn::errors
