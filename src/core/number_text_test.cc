#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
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

// The text is the exact value rounded as printf rounds it, a tie to the
// even neighbour: the cases where a cheaper rounding goes wrong, then
// doubles of every size against the standard library's formatting.
TEST(NumberTextTest, FixedTextIsTheExactValueRoundedHalfToEven) {
  struct Case {
    double d;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {-3.5, 0, "-4"},
      {-0.0, 1, "-0.0"},
      {-0.001, 2, "-0.00"},
      {0.1, 15, "0.100000000000000"},
      {1e23, 0, "99999999999999991611392"},
      {5e-324, 15, "0.000000000000000"},
      {0.5000000000000001, 0, "1"},
      {9.9999999999999995, 15, "10.000000000000000"},
  };
  for (const Case& c : cases) {
    FixedDigits digits;
    EXPECT_EQ(fixedText(digits, c.d, c.decimals), c.text) << c.d << " with " << c.decimals;
  }
  std::mt19937_64 random(20270101);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    // Mostly the exponents of everyday numbers, some from the whole range.
    if (i % 4 != 0)
      bits = (bits & 0x800FFFFFFFFFFFFFull) | static_cast<std::uint64_t>(970 + i % 100) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    const int decimals = i % (kMaxFixedDecimals + 1);
    FixedDigits expected;
    const auto [end, ec] = std::to_chars(expected.data(), expected.data() + expected.size(), d,
                                         std::chars_format::fixed, decimals);
    ASSERT_EQ(ec, std::errc());
    FixedDigits digits;
    ASSERT_EQ(fixedText(digits, d, decimals),
              std::string_view(expected.data(), static_cast<std::size_t>(end - expected.data())))
        << "bits " << bits << " with " << decimals;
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
