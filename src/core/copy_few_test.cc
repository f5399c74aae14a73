#include "core/copy_few.h"

#include <gtest/gtest.h>

#include <string>

namespace qn::core {
namespace {

TEST(CopyFewTest, EveryLengthIsCopiedExactlyAndNothingBeyond) {
  // Every length up to the most, so that each way of moving (bytes, two
  // overlapping half words, two overlapping words) is taken, into the middle
  // of a buffer whose bytes around the copy must stay as they were.
  const std::string source = "ABCDEFGHIJKLMNOPQ";
  for (std::size_t n = 0; n <= kFewChars; ++n) {
    std::string buffer(40, '#');
    copyFew(std::string_view(source).substr(0, n), buffer.data() + 8);
    EXPECT_EQ(buffer, std::string(8, '#') + source.substr(0, n) + std::string(32 - n, '#')) << n;
  }
}

}  // namespace
}  // namespace qn::core
