/*
 * Runs the installed error hook against a fault-injecting platform and compares the stop box, the
 * log file and the call trace with exact report texts. The fixture's constructor installs the
 * hook, so a test only has to set up frames, build an error record and launch it. Launching is
 * expected to end in an exception and not a return, after which the box and log are read back.
 * Frames, recorded boxes and the quit request are shared state that outlives a launch, so a test
 * that launches repeatedly resets the trace and the request itself.
 */
#include "errors/report_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors/error_test_fixture.h"

namespace qn::errors {
namespace {

using platform::Call;

const std::string kSaved = "Error log saved to qnerror.log file\r";
const std::string kNotSaved = "Error log could not be saved to qnerror.log file\r";

class ReportHandlerTest : public testing::ErrorFixture {
 protected:
  // The handler in place, and the frames recorded when the next box is shown.
  ReportHandlerTest() {
    // Makes the shutdown path observable: launch() expects it to surface as a ShutdownRequest
    // exception.
    errorScope().shutdownPath() = &unwindToShutdown;
    call(callTrace(), "ERRORSYS", ERRORSYS, errorScope(), core::Args());
    // The names are copied while the box is up, because the handler's frames are gone again once
    // the launch has ended.
    fault_.beforeCall(platform::Call::kMessageBox, 1, [this] {
      const CallTrace& trace = callTrace();
      for (std::size_t i = 0; i < trace.depth(); ++i)
        framesAtBox_.emplace_back(trace.frame(i).name);
    });
  }

  // Launches `e` as a failing table step does and expects the report to end
  // in the shutdown path.
  void launch(Error& e) {
    EXPECT_THROW(errorLaunch(errorScope(), e), ShutdownRequest);
    EXPECT_TRUE(quitRequested());
  }

  // Both texts are null, so the report's "Open error" comes from code 21 and its Operation line
  // stays empty. The file name set below never appears in the report, which reads just Description
  // and Operation.
  static Error openError() {
    Error e = errorNewRuntime(2, "DBFCDX", 21, 1001, nullptr, nullptr, 0,
                              ErrorFlags::CanRetry | ErrorFlags::CanDefault);
    e.FileName = core::toString("A48.dbf");
    return e;
  }

  // Counts every box recorded so far, so it suits tests with a single launch; the table test reads
  // the last box instead.
  const platform::FaultPlatform::Box& onlyBox() {
    EXPECT_EQ(fault_.boxes().size(), 1u);
    return fault_.boxes().back();
  }

  // The frames that were active while the stop box was shown.
  std::vector<std::string> framesAtBox_;
};

TEST_F(ReportHandlerTest, FailedOpenWithAFreeSlotIsLoggedAndShown) {
  enterFailingOpen();
  Error e = openError();
  launch(e);
  const std::string report = "Error: Open error\rOperation: \r" + kSaved +
                             "\rCalled from DBUSEAREA(0)\rCalled from MAIN(27)\r";
  // By line: 18 + 12 + 36 + 1 + 25 + 21 = 113, carriage returns included. The 0x1A byte belongs to
  // the log and is not counted.
  EXPECT_EQ(report.size(), 113u);
  EXPECT_EQ(fileBytes("qnerror.log"), report + "\x1A");
  const auto& box = onlyBox();
  EXPECT_EQ(box.text, report);
  EXPECT_EQ(box.title, "Corvel for Quillon Error");
  EXPECT_EQ(box.style, 0x10u);
  EXPECT_EQ(box.owner, 0);
  // Each call of the handler ran in its own frame above _ERROR and __EVAL.
  EXPECT_EQ(framesAtBox_,
            (std::vector<std::string>{"MAIN", "DBUSEAREA", "__EVAL", "_ERROR", "MSGSTOP"}));
  // The handler's frames were popped even though the launch ended in an exception; MAIN and
  // DBUSEAREA remain.
  EXPECT_EQ(callTrace().depth(), 2u);
}

TEST_F(ReportHandlerTest, FailedOpenWithNoFreeSlotSaysTheLogWasNotSaved) {
  enterFailingOpen();
  takeAllSlots();
  Error e = openError();
  launch(e);
  const std::string report = "Error: Open error\rOperation: \r" + kNotSaved +
                             "\rCalled from DBUSEAREA(0)\rCalled from MAIN(27)\r";
  EXPECT_EQ(onlyBox().text, report);
  EXPECT_EQ(onlyBox().title, "Corvel for Quillon Error");
  // No byte of the report reached the log.
  EXPECT_EQ(fileBytes("qnerror.log"), "");
}

TEST_F(ReportHandlerTest, LogThatCannotBeWrittenIsToldInTheBox) {
  enterFailingOpen();
  Error e = openError();
  // Writing the report fails: the earlier log is kept as it was.
  std::ofstream("qnerror.log", std::ios::binary) << "earlier\x1A";
  // The first write carries the report text and the second the 0x1A byte. Failing the first makes
  // MEMOWRIT drop its temporary file before any replacement.
  fault_.failCall(Call::kWriteFile, 1, platform::Win32Error::kDiskFull);
  launch(e);
  EXPECT_EQ(onlyBox().text, "Error: Open error\rOperation: \r" + kNotSaved +
                                "\rCalled from DBUSEAREA(0)\rCalled from MAIN(27)\r");
  EXPECT_EQ(fileBytes("qnerror.log"), "earlier\x1A");
}

TEST_F(ReportHandlerTest, ReportNamesDescriptionOperationAndTheCallers) {
  const struct {
    const char* what;
    const char* operation;  // the failing operation's frame
    std::uint16_t mainLine;
    const char* description;
    const char* recordOperation;
    std::string report;
  } cases[] = {
      {"create error", "DBCREATE", 22, nullptr, nullptr,
       "Error: Create error\rOperation: \r" + kSaved +
           "\rCalled from DBCREATE(0)\rCalled from MAIN(22)\r"},
      {"argument error", "DBUSEAREA", 27, nullptr, "DBUSEAREA",
       "Error: Argument error\rOperation: DBUSEAREA\r" + kSaved +
           "\rCalled from DBUSEAREA(0)\rCalled from MAIN(27)\r"},
      {"own description with a %s", "DBUSEAREA", 65535, "50%s done", nullptr,
       "Error: 50%s done\rOperation: \r" + kSaved +
           "\rCalled from DBUSEAREA(0)\rCalled from MAIN(65535)\r"},
  };
  // Parallel to cases by index: 20 and 1 supply the default descriptions, while the third case's
  // own description takes precedence over code 21's.
  const std::uint16_t codes[] = {20, 1, 21};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    callTrace().clear();
    setQuitRequest(false);
    callTrace().enter("MAIN");
    // Must come before the operation is entered, since the line goes to the innermost frame: MAIN
    // shows it and the operation shows 0.
    callTrace().setLine(c.mainLine);
    callTrace().enter(c.operation);
    Error e = errorNewRuntime(2, "DBFCDX", codes[i], 1004, c.description, c.recordOperation, 0,
                              ErrorFlags::CanRetry);
    launch(e);
    ASSERT_FALSE(fault_.boxes().empty());
    EXPECT_EQ(fault_.boxes().back().text, c.report);
    EXPECT_EQ(fileBytes("qnerror.log"), c.report + "\x1A");
  }
  const std::string createReport = cases[0].report;
  EXPECT_EQ(createReport.size(), 114u);
}

TEST_F(ReportHandlerTest, ABlankFrameNameEndsTheTrace) {
  callTrace().enter("MAIN");
  // Sits at level 3, between DBUSEAREA at 2 and MAIN at 4. It trims to empty, so the loop stops
  // there and MAIN is not listed.
  callTrace().enter(" \t\r\n");
  callTrace().enter("DBUSEAREA");
  Error e = openError();
  launch(e);
  EXPECT_EQ(onlyBox().text,
            "Error: Open error\rOperation: \r" + kSaved + "\rCalled from DBUSEAREA(0)\r");
}

TEST_F(ReportHandlerTest, HookAnswersNothingAndRequestsTheEnd) {
  enterFailingOpen();
  const auto hook = ERRORBLOCK(errorScope());
  ASSERT_TRUE(hook.has_value());
  Error e = openError();
  // Called directly, not through the launcher: the answer can be seen.
  const core::Value answer = hook->fn(errorScope(), e);
  EXPECT_TRUE(answer.isNil());
  EXPECT_TRUE(quitRequested());
  EXPECT_EQ(callTrace().depth(), 2u);
  EXPECT_EQ(onlyBox().title, "Corvel for Quillon Error");
}

}  // namespace
}  // namespace qn::errors
