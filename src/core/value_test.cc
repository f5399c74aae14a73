#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/core_scope.h"

namespace qn::core {
namespace {

TEST(ValueTest, EachKindAnswersItsOwnReaderAndNeutralOthers) {
  const Value nil;
  const Value yes = Value::logical(true);
  const Value n = Value::integer(-12);
  const Value d = Value::number(2.5);
  const Value t = Value::text("abc");
  const Value day = Value::date(2024, 5, 17);
  List items;
  items.push_back(Value::integer(1));
  // The value takes over the items, so the local list is not read again.
  const Value l = Value::list(std::move(items));

  EXPECT_TRUE(nil.isNil());
  EXPECT_EQ(yes.kind(), Kind::kLogical);
  EXPECT_TRUE(n.isNumber() && n.isInteger() && !n.isDouble());
  EXPECT_TRUE(d.isNumber() && d.isDouble() && !d.isInteger());
  EXPECT_EQ(t.kind(), Kind::kText);
  EXPECT_EQ(l.kind(), Kind::kList);
  EXPECT_EQ(day.kind(), Kind::kDate);

  EXPECT_TRUE(yes.asLogical());
  EXPECT_EQ(n.asInteger(), -12);
  EXPECT_EQ(n.asDouble(), -12.0);
  EXPECT_EQ(d.asDouble(), 2.5);
  EXPECT_EQ(t.asText(), "abc");
  // Stops the test on a wrong size, as the next line indexes the list.
  ASSERT_EQ(l.asList().size(), 1u);
  EXPECT_EQ(l.asList()[0].asInteger(), 1);
  EXPECT_EQ(day.dateNumber(), 20240517);

  // Each of these loops leaves out the values whose kind owns the reader under test.
  for (const Value* v : {&nil, &n, &t, &l, &day}) EXPECT_FALSE(v->asLogical());
  for (const Value* v : {&nil, &yes, &t, &l, &day}) {
    EXPECT_EQ(v->asInteger(), 0);
    EXPECT_EQ(v->asDouble(), 0.0);
  }
  for (const Value* v : {&nil, &yes, &n, &l, &day}) EXPECT_TRUE(v->asText().empty());
  for (const Value* v : {&nil, &yes, &n, &t, &day}) EXPECT_TRUE(v->asList().empty());
  for (const Value* v : {&nil, &yes, &n, &t, &l}) EXPECT_EQ(v->dateNumber(), 0);
  // A number is not a logical, whatever its value.
  EXPECT_FALSE(Value::integer(1).asLogical());
}

TEST(ValueTest, DoublesTruncateTowardZeroAndSaturate) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The largest integer, 2^63 - 1, has no exact double: the nearest ones are 2^63 - 1024, which
  // still converts exactly, and 2^63, which saturates.
  const struct {
    double in;
    std::int64_t out;
  } cases[] = {
      {3.7, 3},
      {-3.7, -3},
      {-0.5, 0},
      {4294967296.5, 4294967296},
      {9007199254740993.0, 9007199254740992},        // the nearest double
      {9223372036854774784.0, 9223372036854774784},  // largest double below 2^63
      {9223372036854775808.0, kMax},                 // 2^63
      {1e300, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {-9223372036854775808.0, kMin},  // -2^63 itself fits
      {-1e300, kMin},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Value::number(c.in).asInteger(), c.out) << c.in;
}

TEST(ValueTest, CopiesAreIndependentAndMutableListTurnsAnyValueIntoAList) {
  Value a = Value::text("first");
  Value b = a;
  // Assigning to the copy must leave the text in a as it was.
  b = Value::text("second");
  EXPECT_EQ(a.asText(), "first");

  Value v = Value::integer(5);
  // The number first becomes an empty list, so the push makes its one item.
  v.mutableList().push_back(Value::logical(true));
  EXPECT_TRUE(v.isList());
  EXPECT_FALSE(v.isNumber());
  // Reads 0 and not the earlier 5, since the value is no longer a number.
  EXPECT_EQ(v.asInteger(), 0);
  ASSERT_EQ(v.asList().size(), 1u);
  v.mutableList().push_back(Value::text("x"));  // an existing list is kept
  EXPECT_EQ(v.asList().size(), 2u);
}

TEST(ValueTest, SetTextMakesAnyValueThatTextWhateverItsLength) {
  // From another kind, then over a text to a longer one, past the few that
  // fit in place, and back to a shorter and an empty one.
  Value v = Value::integer(7);
  for (const std::string& text :
       {std::string("A1.dbf"), std::string(40, 'x'), std::string("A2"), std::string()}) {
    v.setText(text);
    EXPECT_TRUE(v.isText());
    EXPECT_EQ(v.asText(), text);
  }
}

// A value holds the memory of its own kind only: what a text or a list took
// goes back when the value takes another kind, and a copy takes its own.
TEST(ValueTest, AValueHoldsOnlyTheMemoryOfItsKind) {
  CoreScope counted;
  const auto blocks = [] {
    return platform::Installed<CoreScope>::get().allocator().counts.blocks;
  };
  const std::int64_t before = blocks();
  Value v = Value::text(std::string(100, 'x'));
  EXPECT_EQ(blocks(), before + 1);
  Value copy = v;
  EXPECT_EQ(blocks(), before + 2);
  v = Value::integer(7);
  EXPECT_EQ(blocks(), before + 1);
  EXPECT_EQ(copy.asText(), std::string(100, 'x'));
  copy.mutableList().push_back(Value::logical(true));
  EXPECT_EQ(blocks(), before + 1);  // the text went back, the list took one
  copy = Value();
  v = Value::date(2025, 3, 7);
  EXPECT_EQ(blocks(), before);
}

TEST(ValueTest, ArgumentsLeftOutReadAsNothing) {
  // The first argument is given but empty: it still counts as text, though isNonEmptyText turns it
  // down.
  const Value given[] = {Value::text(""), Value::text("x")};
  const Args args(given);
  EXPECT_TRUE(arg(args, 0).isText());
  // Two arguments were given, so index 2 is the first one past the end.
  EXPECT_TRUE(arg(args, 2).isNil());
  EXPECT_TRUE(arg(Args(), 0).isNil());
  EXPECT_FALSE(isNonEmptyText(arg(args, 0)));
  EXPECT_TRUE(isNonEmptyText(arg(args, 1)));
  EXPECT_FALSE(isNonEmptyText(Value::integer(1)));
}

}  // namespace
}  // namespace qn::core
