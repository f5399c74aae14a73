/*
 * Checks the built-ins against literal results, and appendCountText against ALLTRIM of STR, whose
 * answer it must match. The str helper wraps a list of values as the argument span and copies the
 * text out. The tests share no state, so their order does not matter.
 */
#include "driver/builtins.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "driver/test_driver.h"
#include "errors/call_trace.h"

namespace qn::driver {
namespace {

using core::Value;

// The vector must outlive the call because Args only views it, and the text is copied because
// STR's result is a temporary.
std::string str(std::initializer_list<Value> args) {
  std::vector<Value> v(args);
  return std::string(STR(core::Args(v.data(), v.size())).asText());
}

TEST(Builtins, StrRightAlignsInTenCharacters) {
  EXPECT_EQ(str({Value::integer(1)}), "         1");
  EXPECT_EQ(str({Value::integer(255)}), "       255");
  EXPECT_EQ(str({Value::integer(-42)}), "       -42");
  EXPECT_EQ(str({Value::integer(12345678901)}), "**********");
  EXPECT_EQ(str({Value::integer(0)}), "         0");
  EXPECT_EQ(str({Value::integer(1234567890)}), "1234567890");
  EXPECT_EQ(str({Value::integer(-123456789)}), "-123456789");
  // The sign takes a place too: ten digits and a minus need eleven characters.
  EXPECT_EQ(str({Value::integer(-1234567890)}), "**********");
  // With its sign the smallest integer has 20 characters, so width 19 overflows and width 25
  // leaves five blanks.
  EXPECT_EQ(str({Value::integer(std::numeric_limits<std::int64_t>::min()), Value::integer(19)}),
            std::string(19, '*'));
  EXPECT_EQ(str({Value::integer(std::numeric_limits<std::int64_t>::min()), Value::integer(25)}),
            "     -9223372036854775808");
  EXPECT_EQ(str({Value::number(2.5)}), "      2.50");
  EXPECT_EQ(str({Value::integer(7), Value::integer(3)}), "  7");
  // 1.25 is exact in binary, so one decimal is a true tie; the result must not go up to 1.3.
  EXPECT_EQ(str({Value::number(1.25), Value::integer(6), Value::integer(1)}), "   1.2");
  EXPECT_EQ(str({Value::number(std::nan(""))}), "**********");
  EXPECT_EQ(str({Value::text("5")}), "");
  EXPECT_EQ(str({Value::integer(5), Value::integer(1000000)}).size(), 255u);
}

TEST(Builtins, AlltrimRemovesBlanksAtBothEnds) {
  std::array<Value, 1> a = {Value::text("   47  ")};
  EXPECT_EQ(ALLTRIM(core::Args(a)).asText(), "47");
  a[0] = Value::text(" \t\r\n4 7\n ");
  EXPECT_EQ(ALLTRIM(core::Args(a)).asText(), "4 7");
  a[0] = Value::text("    ");
  EXPECT_EQ(ALLTRIM(core::Args(a)).asText(), "");
  a[0] = Value::integer(3);
  EXPECT_EQ(ALLTRIM(core::Args(a)).asText(), "");
}

TEST(Builtins, AaddAppendsAndReturnsTheValue) {
  Value list = Value::list({});
  Value r = AADD(list, Value::integer(9));
  ASSERT_EQ(list.asList().size(), 1u);
  EXPECT_EQ(list.asList()[0].asInteger(), 9);
  EXPECT_EQ(r.asInteger(), 9);
}

TEST(Builtins, CountTextIsAlltrimOfStrAndLeavesTheTraceAsItWas) {
  errors::CallTrace trace;
  trace.enter("MAIN");
  // The smallest int needs 11 characters, so STR's default ten give asterisks, and appendCountText
  // has to give them as well.
  for (int counter : {1, 9, 10, 47, 255, 0, -7, 999999999, std::numeric_limits<int>::max(),
                      std::numeric_limits<int>::min()}) {
    std::array<Value, 1> a = {STR(std::array{Value::integer(counter)})};
    ShortText text;
    appendCountText(trace, counter, text);
    EXPECT_EQ(text.view(), ALLTRIM(core::Args(a)).asText()) << counter;
    EXPECT_EQ(trace.depth(), 1u);
    EXPECT_STREQ(trace.innermost().name, "MAIN");
  }
}

TEST(Builtins, ShortTextKeepsWhatFits) {
  ShortText text;
  text += "A";
  text += "1234567890";
  text += ".dbf";
  EXPECT_EQ(text.view(), "A1234567890.dbf");
  // The 15 characters so far fill the text; one more is dropped without disturbing them.
  text += "x";
  EXPECT_EQ(text.view(), "A1234567890.dbf");
}

}  // namespace
}  // namespace qn::driver
