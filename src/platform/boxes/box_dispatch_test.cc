#include "platform/boxes/box_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::platform {
namespace {

// What one box came to: the lines recorded and the steps in their order.
struct Outcome {
  int answer = -1;
  std::vector<std::string> steps;
};

// `shown` is what the system's box answers: 0 when it cannot be shown.
Outcome dispatch(BoxMode mode, bool recording, const char* text, const char* title, int shown = 7) {
  Outcome out;
  out.answer = recordThenDispatch(
      mode, recording, text, title, 64,
      [&](const std::string& line) { out.steps.push_back("record " + line); },
      [&] {
        out.steps.push_back("show");
        return shown;
      },
      [&](const std::string& unshown) { out.steps.push_back("tell " + unshown); });
  return out;
}

// A box that is not shown (kNone, or a system box that could not be) is told
// on the standard error stream; one closed at once (kOk) or shown is not.
TEST(BoxDispatch, RecordsFirstInEveryModeThenAnswersAsTheModeSays) {
  const std::string line = "record " + boxLogLine("Title", "Text", 64);
  const std::string told = "tell " + unshownBoxText("Title", "Text");
  struct Case {
    BoxMode mode;
    int shown;
    int answer;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {BoxMode::kAuto, 7, 7, {line, "show"}},
      {BoxMode::kAuto, 0, 0, {line, "show", told}},
      {BoxMode::kOk, 0, 1, {line}},
      {BoxMode::kNone, 7, 0, {line, told}},
  };
  for (const Case& c : cases) {
    const Outcome out = dispatch(c.mode, true, "Text", "Title", c.shown);
    EXPECT_EQ(out.answer, c.answer) << static_cast<int>(c.mode) << " " << c.shown;
    EXPECT_EQ(out.steps, c.steps) << static_cast<int>(c.mode) << " " << c.shown;
  }
}

TEST(BoxDispatch, WithoutALogNothingIsRecordedAndTheBoxIsStillAnswered) {
  EXPECT_EQ(dispatch(BoxMode::kAuto, false, "Text", "Title").steps,
            std::vector<std::string>{"show"});
  EXPECT_EQ(dispatch(BoxMode::kOk, false, "Text", "Title").answer, 1);
  EXPECT_EQ(dispatch(BoxMode::kNone, false, "Text", "Title").answer, 0);
}

TEST(BoxDispatch, ANullTextOrTitleIsRecordedAndToldAsEmpty) {
  EXPECT_EQ(dispatch(BoxMode::kNone, true, nullptr, nullptr).steps,
            (std::vector<std::string>{"record " + boxLogLine("", "", 64),
                                      "tell " + unshownBoxText("", "")}));
}

}  // namespace
}  // namespace qn::platform
