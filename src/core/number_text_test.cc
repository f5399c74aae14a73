/*
 * Compares integerText and fixedText with exact strings: at the limits of the 64-bit types, for
 * arguments that are refused, and for the longest text the buffer has to hold.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qn::core {
namespace {

TEST(NumberTextTest, WholeNumbersOfEveryWidthFitTheirBuffer) {
  IntegerDigits digits;
  EXPECT_EQ(integerText(digits, 0), "0");
  EXPECT_EQ(integerText(digits, -7), "-7");
  EXPECT_EQ(integerText(digits, std::uint16_t{65535}), "65535");
  // The longest signed text: 19 digits and a sign, 20 of the 24 characters.
  EXPECT_EQ(integerText(digits, std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(integerText(digits, std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

TEST(NumberTextTest, FixedTextRoundsToItsDecimalsAndRefusesWhatItCannotWrite) {
  struct Case {
    double d;
    int decimals;
    std::string text;
  };
  // 3.14159 rounds up in its third decimal, while 0.25 becomes a bare 0 without a point. The last
  // four rows give the empty text.
  const Case cases[] = {
      {-12.5, 2, "-12.50"},
      {3.14159, 3, "3.142"},
      {0.25, 0, "0"},
      {1e20, 0, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), 2, ""},
      {std::numeric_limits<double>::infinity(), 0, ""},
      {1.0, -1, ""},
      {1.0, kMaxFixedDecimals + 1, ""},
  };
  for (const Case& c : cases) {
    FixedDigits digits;
    EXPECT_EQ(fixedText(digits, c.d, c.decimals), c.text) << c.d << " with " << c.decimals;
  }
}

// The widest text fills the buffer: a sign, the 309 whole digits of the
// largest double, a point and the most decimals.
TEST(NumberTextTest, TheLargestDoubleWithTheMostDecimalsFillsTheBuffer) {
  FixedDigits digits;
  const std::string text(fixedText(digits, -std::numeric_limits<double>::max(), kMaxFixedDecimals));
  // 1 + 309 + 1 + 15 = 326 characters, with none to spare.
  EXPECT_EQ(text.size(), digits.size());
  EXPECT_EQ(text.substr(0, 6), "-17976");
  EXPECT_EQ(text.substr(text.size() - 16), "." + std::string(15, '0'));
}

}  // namespace
}  // namespace qn::core
