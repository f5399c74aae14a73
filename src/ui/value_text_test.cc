/*
 * Checks the text ValtoChar gives, with a table for numbers and single checks for the other kinds.
 * Results are turned into std::string by one helper before they are compared.
 */
#include "ui/value_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qn::ui {
namespace {

using core::Value;

std::string text(const Value& v) {
  // The string is built from the stored size, not up to the first NUL, so stray characters after a
  // NUL would be noticed.
  const core::String s = ValtoChar(v);
  return std::string(s.data(), s.size());
}

TEST(ValtoCharTest, NumbersShowAsWholeNumbers) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The rows sit on both sides of the 32-bit limits: 2147483647.9 truncates to the largest value
  // that fits, and 2147483648.0 is one past it. Integer values keep their full 64-bit range.
  const struct {
    Value value;
    const char* text;
  } cases[] = {
      {Value::integer(0), "0"},
      {Value::integer(-12), "-12"},
      {Value::integer(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {Value::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Value::number(3.7), "3"},
      {Value::number(-3.7), "-3"},
      {Value::number(-0.5), "0"},
      {Value::number(-0.0), "0"},
      {Value::number(2147483647.9), "2147483647"},
      {Value::number(-2147483648.9), "-2147483648"},
      // Beyond 32 bits: every digit of the whole number.
      {Value::number(2147483648.0), "2147483648"},
      {Value::number(-2147483649.5), "-2147483649"},
      {Value::number(1e20), "100000000000000000000"},
      {Value::number(-1e20), "-100000000000000000000"},
      {Value::number(std::nan("")), "nan"},
      {Value::number(kInf), "inf"},
      {Value::number(-kInf), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.value), c.text) << c.text;

  // DBL_MAX is about 1.797e308 and so has 309 digits; the negative one is a character longer for
  // its sign.
  const std::string largest = text(Value::number(DBL_MAX));
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text(Value::number(-DBL_MAX)).size(), 310u);
}

TEST(ValtoCharTest, OtherKinds) {
  core::List items;
  items.push_back(Value::integer(1));
  EXPECT_EQ(text(Value()), "nil");
  EXPECT_EQ(text(Value::logical(true)), ".t.");
  EXPECT_EQ(text(Value::logical(false)), ".f.");
  EXPECT_EQ(text(Value::text("as it is")), "as it is");
  EXPECT_EQ(text(Value::date(2024, 5, 17)), "ValtoChar not suported type yet");
  // The list holds an item, yet its contents do not appear in the text.
  EXPECT_EQ(text(Value::list(std::move(items))), "ValtoChar not suported type yet");
}

}  // namespace
}  // namespace qn::ui
