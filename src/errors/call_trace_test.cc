#include "errors/call_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "errors/error_test_stack.h"
#include "errors/trace_procedures.h"

namespace qn::errors {
namespace {

using core::Value;

class CallTraceTest : public ::testing::Test {
 protected:
  ~CallTraceTest() override { callTrace().clear(); }

  // PROCNAME and PROCLINE asked as a procedure asks them: in their own frames.
  std::string name(const Value& level) {
    const Value args[] = {level};
    CallTrace& trace = callTrace();
    return std::string(call(trace, "PROCNAME", PROCNAME, trace, core::Args(args)).asText());
  }
  std::int64_t line(const Value& level) {
    const Value args[] = {level};
    CallTrace& trace = callTrace();
    return call(trace, "PROCLINE", PROCLINE, trace, core::Args(args)).asInteger();
  }

  CallTrace& callTrace() { return stack_.errors.callTrace(); }
  core::MemoryCounts memoryCounts() { return stack_.memoryCounts(); }

  testing::ErrorTestStack stack_;
};

TEST_F(CallTraceTest, LevelsCountFromTheAskingFrameDownToTheBottom) {
  // The report handler of the test run, reporting the failed open.
  callTrace().enter("MAIN");
  callTrace().setLine(27);
  callTrace().enter("DBUSEAREA");
  callTrace().enter("__EVAL");
  callTrace().setLine(12);
  callTrace().enter("_ERROR");
  const struct {
    Value level;
    const char* name;
    std::int64_t line;
  } cases[] = {
      {Value::integer(0), "_ERROR", 0},
      {Value::integer(1), "__EVAL", 12},
      {Value::integer(2), "DBUSEAREA", 0},
      {Value::integer(3), "MAIN", 27},
      {Value::integer(4), "", 0},
      {Value::integer(4294967295), "", 0},
      {Value::integer(4294967296), "", 0},
      {Value::number(2.9), "DBUSEAREA", 0},  // truncated
      {Value::number(1e30), "", 0},
      {Value::integer(-1), "", 0},
      {Value(), "_ERROR", 0},           // left out
      {Value::text("3"), "_ERROR", 0},  // not a number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name(c.level), c.name) << c.name;
    EXPECT_EQ(line(c.level), c.line) << c.name;
  }
  EXPECT_EQ(call(callTrace(), "PROCNAME", PROCNAME, callTrace(), core::Args()).asText(), "_ERROR");
  EXPECT_EQ(callTrace().depth(), 4u);  // the queries left their frames
}

TEST_F(CallTraceTest, InMainLevelOneIsBeyondTheBottom) {
  callTrace().enter("MAIN");
  callTrace().setLine(9);
  EXPECT_EQ(name(Value::integer(0)), "MAIN");
  EXPECT_EQ(line(Value::integer(0)), 9);
  EXPECT_EQ(name(Value::integer(1)), "");
  EXPECT_EQ(line(Value::integer(1)), 0);
  // Asked with no frame of their own and none below: nothing at any level.
  callTrace().clear();
  const Value zero[] = {Value::integer(0)};
  EXPECT_EQ(PROCNAME(callTrace(), core::Args(zero)).asText(), "");
  EXPECT_EQ(PROCLINE(callTrace(), core::Args(zero)).asInteger(), 0);
}

TEST_F(CallTraceTest, LinesBelongToTheInnermostFrame) {
  CallTrace& trace = callTrace();
  trace.setLine(5);  // no frame: nothing happens
  trace.leave();
  EXPECT_EQ(trace.depth(), 0u);
  EXPECT_EQ(trace.innermost().name, nullptr);
  trace.enter("MAIN");
  trace.setLine(22);
  {
    Frame f(callTrace(), "DBCREATE");
    EXPECT_STREQ(trace.innermost().name, "DBCREATE");
    EXPECT_EQ(trace.innermost().line, 0);
    trace.setLine(3);
    // The next step's frame takes the place of this one, at line 0.
    f.next("DBUSEAREA");
    EXPECT_EQ(trace.depth(), 2u);
    EXPECT_STREQ(trace.frame(1).name, "DBUSEAREA");
    EXPECT_STREQ(trace.innermost().name, "DBUSEAREA");
    EXPECT_EQ(trace.innermost().line, 0);
    EXPECT_EQ(trace.frame(1).line, 0);
  }
  EXPECT_STREQ(trace.innermost().name, "MAIN");
  EXPECT_EQ(trace.innermost().line, 22);
  EXPECT_EQ(trace.frame(0).line, 22);
  EXPECT_EQ(trace.frame(1).name, nullptr);  // beyond the innermost
  EXPECT_EQ(trace.walk(0), nullptr);        // the bottom frame asking about its caller
}

TEST_F(CallTraceTest, ClearReleasesTheTrace) {
  const std::int64_t before = memoryCounts().blocks;
  for (int i = 0; i < 100; ++i) callTrace().enter("DEEP");
  EXPECT_GT(memoryCounts().blocks, before);
  callTrace().clear();
  EXPECT_EQ(callTrace().depth(), 0u);
  EXPECT_EQ(memoryCounts().blocks, before);
}

TEST_F(CallTraceTest, BlocksRememberTheInnermostFrame) {
  auto newest = [this] {
    core::Location last;
    core::forEachBlock(stack_.core.allocator(),
                       [&](const core::BlockInfo& b) { last = b.location; });
    return last;
  };
  void* outside = core::allocate(8);
  EXPECT_EQ(newest().procedure, nullptr);
  // The trace's own growth is remembered at the frame innermost before it.
  for (int i = 0; i < 40; ++i) callTrace().enter("GROWING");
  callTrace().enter("MEMOWRIT");
  callTrace().setLine(14);
  void* inside = core::allocate(8);
  EXPECT_STREQ(newest().procedure, "MEMOWRIT");
  EXPECT_EQ(newest().line, 14);
  core::release(inside);
  core::release(outside);
}

}  // namespace
}  // namespace qn::errors
