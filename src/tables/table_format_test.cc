#include "tables/table_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace qn::tables {
namespace {

// A stored name ends at its first 0x00, wherever it stands among the eleven
// bytes, and takes all eleven when there is none; bytes after the first
// 0x00 do not count.
TEST(TableFormatTest, DescriptorNameEndsAtItsFirstZeroByte) {
  const std::string letters = "ABCDEFGHIJK";
  for (std::size_t length = 0; length <= letters.size(); ++length) {
    std::array<std::uint8_t, kDescriptorSize> bytes{};
    for (std::size_t i = 0; i < letters.size(); ++i) {
      bytes[i] = i == length ? 0 : static_cast<std::uint8_t>(letters[i]);
    }
    EXPECT_EQ(descriptorName(bytes), letters.substr(0, length)) << length;
  }
}

}  // namespace
}  // namespace qn::tables
