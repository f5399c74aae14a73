#include "ui/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"

namespace qn::ui {
namespace {

using core::Value;
using platform::Call;

// The system platform with an active window, so that the owner passed on
// can be told from "no window".
class WindowedPlatform : public platform::SystemPlatform {
 public:
  platform::WindowHandle activeWindow() override { return 42; }
};

class MessageBoxTest : public ::testing::Test {
 protected:
  // Keeps boxes from being forwarded to inner_. The value 1 has no effect on the results, since
  // both functions discard the answer.
  MessageBoxTest() { fault_.setMessageBoxAnswer(1); }

  WindowedPlatform inner_;
  platform::FaultPlatform fault_{inner_};
};

struct BoxCase {
  const char* what;
  std::vector<Value> args;
  bool stop;  // MSGSTOP, else MSGINFO
  std::string text;
  std::string title;
};

TEST_F(MessageBoxTest, TextAndTitleFollowTheArguments) {
  const BoxCase cases[] = {
      {"text", {Value::text("5")}, false, "5", "Information"},
      {"integer", {Value::integer(5)}, false, "5", "Information"},
      {"negative", {Value::integer(-12)}, false, "-12", "Information"},
      {"zero", {Value::integer(0)}, false, "0", "Information"},
      {"double", {Value::number(2.9)}, false, "2", "Information"},
      {"nothing", {Value()}, false, "nil", "Information"},
      {"no argument", {}, false, "", "Information"},
      {"true", {Value::logical(true)}, false, ".t.", "Information"},
      {"false", {Value::logical(false)}, false, ".f.", "Information"},
      {"date", {Value::date(2024, 1, 2)}, false, "ValtoChar not suported type yet", "Information"},
      {"stop, two texts", {Value::text("a"), Value::text("b")}, true, "a", "b"},
      {"stop, one text", {Value::text("a")}, true, "a", "Stop"},
      {"stop, no argument", {}, true, "", "Stop"},
      {"three arguments",
       {Value::text("a"), Value::text("b"), Value::text("c")},
       false,
       "a",
       "Information"},
      {"number title", {Value::text("a"), Value::integer(7)}, false, "a", "7"},
      {"both converted", {Value::number(-3.7), Value::logical(true)}, true, "-3", ".t."},
      {"empty title", {Value::text("a"), Value::text("")}, true, "a", ""},
      {"up to the first NUL",
       {Value::text(std::string_view("ab\0cd", 5)), Value::text(std::string_view("T\0x", 3))},
       false,
       "ab",
       "T"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    fault_.clearCalls();
    const std::size_t before = fault_.boxes().size();
    const Value result =
        c.stop ? MSGSTOP(fault_, core::Args(c.args)) : MSGINFO(fault_, core::Args(c.args));
    EXPECT_TRUE(result.isNil());
    ASSERT_EQ(fault_.boxes().size(), before + 1);
    const platform::FaultPlatform::Box& box = fault_.boxes().back();
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.style, c.stop ? 0x10u : 0x40u);
    EXPECT_EQ(box.owner, 42);
    // The owner is asked for just before the box is shown.
    ASSERT_EQ(fault_.count(Call::kActiveWindow), 1u);
    ASSERT_EQ(fault_.count(Call::kMessageBox), 1u);
    const auto& calls = fault_.calls();
    auto at = [&](Call call) {
      for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].call == call) return i;
      return calls.size();
    };
    EXPECT_LT(at(Call::kActiveWindow), at(Call::kMessageBox));
  }
}

TEST_F(MessageBoxTest, AFailedBoxIsNotReported) {
  fault_.failCall(Call::kMessageBox, 1, 1400);
  const Value args[] = {Value::text("x")};
  EXPECT_TRUE(MSGSTOP(fault_, core::Args(args)).isNil());
  EXPECT_TRUE(MSGINFO(fault_, core::Args(args)).isNil());
  EXPECT_EQ(fault_.count(Call::kMessageBox), 2u);
}

}  // namespace
}  // namespace qn::ui
