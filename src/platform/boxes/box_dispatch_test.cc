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

Outcome dispatch(BoxMode mode, bool recording, const char* text, const char* title) {
  Outcome out;
  out.answer = recordThenDispatch(
      mode, recording, text, title, 64,
      [&](const std::string& line) { out.steps.push_back("record " + line); },
      [&] {
        out.steps.push_back("show");
        return 7;
      });
  return out;
}

TEST(BoxDispatch, RecordsFirstInEveryModeThenAnswersAsTheModeSays) {
  const std::string line = "record " + boxLogLine("Title", "Text", 64);
  struct Case {
    BoxMode mode;
    int answer;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {BoxMode::kAuto, 7, {line, "show"}},
      {BoxMode::kOk, 1, {line}},
      {BoxMode::kNone, 0, {line}},
  };
  for (const Case& c : cases) {
    const Outcome out = dispatch(c.mode, true, "Text", "Title");
    EXPECT_EQ(out.answer, c.answer) << static_cast<int>(c.mode);
    EXPECT_EQ(out.steps, c.steps) << static_cast<int>(c.mode);
  }
}

TEST(BoxDispatch, WithoutALogNothingIsRecordedAndTheBoxIsStillAnswered) {
  EXPECT_EQ(dispatch(BoxMode::kAuto, false, "Text", "Title").steps,
            std::vector<std::string>{"show"});
  EXPECT_EQ(dispatch(BoxMode::kOk, false, "Text", "Title").answer, 1);
  EXPECT_EQ(dispatch(BoxMode::kNone, false, "Text", "Title").answer, 0);
}

TEST(BoxDispatch, ANullTextOrTitleIsRecordedAsEmpty) {
  EXPECT_EQ(dispatch(BoxMode::kOk, true, nullptr, nullptr).steps,
            std::vector<std::string>{"record " + boxLogLine("", "", 64)});
}

}  // namespace
}  // namespace qn::platform
