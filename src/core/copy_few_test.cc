#include "core/copy_few.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

TEST(CopyFewTest, CopyTextCopiesShortAndLongTextsExactlyAndNothingBeyond) {
  const std::string source(300, 'x');
  for (std::size_t n :
       {std::size_t{0}, std::size_t{3}, kFewChars, kFewChars + 1, std::size_t{300}}) {
    std::string buffer(320, '#');
    copyText(std::string_view(source).substr(0, n), buffer.data() + 8);
    EXPECT_EQ(buffer, std::string(8, '#') + source.substr(0, n) + std::string(312 - n, '#')) << n;
  }
}

TEST(CopyFewTest, AWordOfFewHoldsTheCharactersAndZerosAfterThem) {
  const std::string source = "ABCDEFGH\xE1";
  for (std::size_t n = 0; n <= kWordChars; ++n) {
    const std::uint64_t word = wordOfFew(std::string_view(source).substr(0, n));
    std::string bytes(sizeof word, '#');
    std::memcpy(bytes.data(), &word, sizeof word);
    EXPECT_EQ(bytes, source.substr(0, n) + std::string(sizeof word - n, '\0')) << n;
  }
}

}  // namespace
}  // namespace qn::core
