/*
 * Drives the launcher end to end: a test installs the fixture's hook, sets what it answers through
 * hookBehaviour, launches or raises a record, and compares the action, the record and the call
 * trace with what the launch protocol promises. Where the process would end, exitCodeOf turns the
 * platform's ProcessExit into a number and takeDiagnostics gives the bytes written.
 * takeDiagnostics returns only what is new since its last call, so a test that checks several
 * messages must take each one before the next is written. The error stack is new for each test,
 * but hookBehaviour and the static variables outlive it and have to be set before the launch that
 * reads them.
 */
#include "errors/launcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "errors/error_test_fixture.h"
#include "testing/heap_fault.h"

namespace qn::errors {
namespace {

using core::Value;
using testing::ErrorFixture;
using testing::hookBehaviour;

constexpr const char* kFromMain = "Called from MAIN(27)\r\n";

// Stops after the text line, so that a test appends the "Called from" lines it expects, or nothing
// when no frame stands below the current one.
std::string unrecoverable(std::uint32_t code, const std::string& text) {
  return "\r\nUnrecoverable error " + std::to_string(code) + ": " + text + "\r\n";
}

// The fixture's destructor adds checks to each test here: the count of allocated blocks must be
// back at its starting value and the launch depth at 0, also after launches that were left by an
// exception.
class LauncherTest : public ErrorFixture {};

TEST_F(LauncherTest, ErrorblockSwapsHooksAndIgnoresNonHooks) {
  EXPECT_FALSE(ERRORBLOCK(errorScope()).has_value());
  EXPECT_FALSE(ERRORBLOCK(errorScope(), Hook{testing::testHook, 5}).has_value());
  const auto installed = ERRORBLOCK(errorScope());  // no argument: only reads
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(installed->fn, &testing::testHook);
  EXPECT_EQ(installed->line, 5);
  const auto kept = ERRORBLOCK(errorScope(), Hook{nullptr, 9});  // not a hook: slot unchanged
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(ERRORBLOCK(errorScope())->line, 5);
  // ERRORBLOCK cannot empty the slot, since it ignores a missing hook and one without a function;
  // releaseHook is what does it.
  errors_.releaseHook();
  EXPECT_FALSE(ERRORBLOCK(errorScope()).has_value());
}

TEST_F(LauncherTest, HookRunsInAnEvalFrameWithItsLine) {
  enterFailingOpen();
  installTestHook(33);
  // The checks run inside the hook because the frame and the count exist only during the call. The
  // depth of 3 is MAIN, DBUSEAREA and the "__EVAL" frame, and the launch depth is raised before
  // the hook starts, so the first launch sees 1.
  hookBehaviour() = [this](Error&) {
    const TraceFrame top = callTrace().innermost();
    EXPECT_STREQ(top.name, "__EVAL");
    EXPECT_EQ(top.line, 33);
    EXPECT_EQ(callTrace().depth(), 3u);
    EXPECT_EQ(errorScope().launchDepth(), 1);
    return Value::logical(false);
  };
  Error e = errorNewRuntime(2, nullptr, 21, 1001, nullptr, nullptr, 0, ErrorFlags::CanDefault);
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Default);
  EXPECT_EQ(callTrace().depth(), 2u);
  EXPECT_STREQ(callTrace().innermost().name, "DBUSEAREA");
  EXPECT_EQ(errorScope().launchDepth(), 0);
}

TEST_F(LauncherTest, RetryCountsTriesAndDefaultLeavesThem) {
  installTestHook();
  // Static, so that the hook's lambda can read it without a capture while the test changes it
  // between launches.
  static bool answer = true;
  hookBehaviour() = [](Error&) { return Value::logical(answer); };
  Error e = errorNewRuntime(2, nullptr, 21, 1001, nullptr, nullptr, 0,
                            ErrorFlags::CanRetry | ErrorFlags::CanDefault);
  answer = true;
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Retry);
  EXPECT_EQ(e.Tries, 1);
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Retry);
  EXPECT_EQ(e.Tries, 2);
  answer = false;
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Default);
  EXPECT_EQ(e.Tries, 2);
  // The count stops at its largest value.
  e.Tries = 65535;
  // 65535 is the largest value of the 16-bit count; one more would wrap to 0 and make a record
  // tried many times look new. The answer is still Retry.
  answer = true;
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Retry);
  EXPECT_EQ(e.Tries, 65535);
}

// The hook does run in each case; it is the check of its answer against the record that ends the
// process.
TEST_F(LauncherTest, AnswersTheRecordDoesNotAllowEndWith9001) {
  static Value (*answer)() = nullptr;
  const struct {
    const char* what;
    // The value 5 holds CanDefault (4) but not CanSubstitute (2), so those cases fail on the kind
    // of the answer or on the kind of launch. The value 7 adds CanSubstitute, which errorLaunch
    // refuses even when the answer is a logical.
    std::uint32_t flags;
    Value (*answer)();
    bool substitute;  // errorLaunchSubstitute, else errorLaunch
  } cases[] = {
      {"true, default only", ErrorFlags::CanDefault, [] { return Value::logical(true); }, false},
      {"false, retry only", ErrorFlags::CanRetry, [] { return Value::logical(false); }, false},
      {"false, no flags", 0, [] { return Value::logical(false); }, false},
      {"number", 5, [] { return Value::integer(1); }, false},
      {"text", 5, [] { return Value::text("true"); }, false},
      {"nothing", 5, [] { return Value(); }, false},
      {"substitute record", 7, [] { return Value::logical(true); }, false},
      {"substitute launch without the flag", 5, [] { return Value::text("x"); }, true},
  };
  enterFailingOpen();
  installTestHook();
  hookBehaviour() = [](Error&) { return answer(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    Error e = errorNewRuntime(2, nullptr, 21, 1001, nullptr, nullptr, 0, c.flags);
    EXPECT_EQ(exitCodeOf([&] {
                if (c.substitute)
                  errorLaunchSubstitute(errorScope(), e);
                else
                  errorLaunch(errorScope(), e);
              }),
              1);
    // The "__EVAL" frame is already gone when the answer is judged, so DBUSEAREA is the current
    // frame again and only MAIN is listed.
    EXPECT_EQ(takeDiagnostics(), unrecoverable(9001, "Error recovery failure") + kFromMain);
    // CanRetry is checked before the count is raised, so a refused true leaves Tries alone.
    EXPECT_EQ(e.Tries, 0);
    EXPECT_EQ(errorScope().launchDepth(), 0);
    EXPECT_EQ(callTrace().depth(), 2u);
  }
}

TEST_F(LauncherTest, SubstituteLaunchReturnsTheAnswerUnchanged) {
  static Value (*answer)() = nullptr;
  installTestHook();
  hookBehaviour() = [](Error&) { return answer(); };
  Value (*const answers[])() = {
      [] { return Value::integer(-7); },        [] { return Value::number(2.5); },
      [] { return Value::text("substitute"); }, [] { return Value(); },
      [] { return Value::logical(true); },
  };
  for (auto a : answers) {
    answer = a;
    // A second call builds a separate value to compare with, so the comparison does not rest on
    // the object that the hook handed back.
    const Value expected = a();
    Error e = errorNewRuntime(2, nullptr, 3, 0, nullptr, nullptr, 0, ErrorFlags::CanSubstitute);
    const Value got = errorLaunchSubstitute(errorScope(), e);
    EXPECT_EQ(got.kind(), expected.kind());
    EXPECT_EQ(got.isDouble(), expected.isDouble());
    EXPECT_EQ(got.asDouble(), expected.asDouble());
    EXPECT_EQ(got.asText(), expected.asText());
    EXPECT_EQ(got.asLogical(), expected.asLogical());
    EXPECT_EQ(e.Tries, 0);
  }
}

// Runs the hook, launching again from inside it while fewer than `nested`
// launches are in progress.
int g_nested = 0;
// The greatest launch depth that a hook has seen; a refused launch never reaches the hook and so
// does not count here.
int g_deepest = 0;

TEST_F(LauncherTest, EightLaunchesMayNestAndTheNinthEndsWith9003) {
  enterFailingOpen();
  installTestHook();
  // The depth includes the hook's own launch. With g_nested at 8, the hooks at depths 1 to 7
  // launch again and the one at depth 8 just answers. With 9, the hook at depth 8 launches once
  // more, and that launch finds the limit of 8 reached.
  hookBehaviour() = [this](Error&) {
    g_deepest = std::max(g_deepest, errorScope().launchDepth());
    if (errorScope().launchDepth() < g_nested) {
      Error inner = errorNewRuntime(2, nullptr, 1, 0, nullptr, nullptr, 0, ErrorFlags::CanDefault);
      EXPECT_EQ(errorLaunch(errorScope(), inner), ErrorAction::Default);
    }
    return Value::logical(false);
  };
  Error e = errorNewRuntime(2, nullptr, 1, 0, nullptr, nullptr, 0, ErrorFlags::CanDefault);
  g_nested = 8;
  EXPECT_EQ(errorLaunch(errorScope(), e), ErrorAction::Default);
  EXPECT_EQ(g_deepest, 8);
  EXPECT_EQ(errorScope().launchDepth(), 0);
  EXPECT_EQ(takeDiagnostics(), "");

  g_nested = 9;
  EXPECT_EQ(exitCodeOf([&] { errorLaunch(errorScope(), e); }), 1);
  // The ninth launch comes from the eighth hook's frame, which is not
  // written; the seven below it are.
  std::string frames;
  for (int i = 0; i < 7; ++i) frames += "Called from __EVAL(0)\r\n";
  frames += "Called from DBUSEAREA(0)\r\n";
  frames += kFromMain;
  EXPECT_EQ(takeDiagnostics(),
            unrecoverable(9003, "Too many recursive error handler calls") + frames);
  // Unwinding out of the nested hooks restored the depth and the trace.
  EXPECT_EQ(errorScope().launchDepth(), 0);
  EXPECT_EQ(callTrace().depth(), 2u);
}

TEST_F(LauncherTest, EmptyHookSlotEndsWith9002) {
  // A ShutdownPath is a plain function pointer, so the lambda can capture nothing and reports
  // through a static.
  static bool shutdownRan = false;
  errorScope().shutdownPath() = [] { shutdownRan = true; };
  enterFailingOpen();
  Error e = errorNewRuntime(2, "DBFCDX", 21, 1001, nullptr, nullptr, 0,
                            ErrorFlags::CanRetry | ErrorFlags::CanDefault);
  const std::size_t writesBefore = fault_.count(platform::Call::kWriteFile);
  EXPECT_EQ(exitCodeOf([&] { errorLaunch(errorScope(), e); }), 1);
  EXPECT_EQ(takeDiagnostics(),
            "\r\nUnrecoverable error 9002: No ERRORBLOCK() for error\r\nCalled from MAIN(27)\r\n");
  // The message goes out whole, in one write, and shutdown does not run.
  EXPECT_EQ(fault_.count(platform::Call::kWriteFile), writesBefore + 1);
  EXPECT_FALSE(shutdownRan);
  // The record lacks CanSubstitute, which would give 9001, but the empty slot is found first,
  // before the hook or the flags matter.
  EXPECT_EQ(exitCodeOf([&] { errorLaunchSubstitute(errorScope(), e); }), 1);
  EXPECT_EQ(takeDiagnostics(),
            "\r\nUnrecoverable error 9002: No ERRORBLOCK() for error\r\nCalled from MAIN(27)\r\n");
}

TEST_F(LauncherTest, QuitRequestTakesTheShutdownPathWhateverTheAnswer) {
  enterFailingOpen();
  installTestHook();
  // A text answer to this record would end either launch with 9001. The quit request is looked at
  // before the answer is judged, so the answer is dropped instead.
  hookBehaviour() = [this](Error&) {
    setQuitRequest(true);
    return Value::text("an answer that would not be allowed");
  };
  errorScope().shutdownPath() = &unwindToShutdown;
  for (bool substitute : {false, true}) {
    SCOPED_TRACE(substitute);
    // unwindToShutdown only throws and leaves the request set, so it is cleared here to let the
    // hook of each round set it afresh.
    setQuitRequest(false);
    Error e = errorNewRuntime(2, "DBFCDX", 21, 1001, nullptr, nullptr, 0, ErrorFlags::CanDefault);
    // Filled by hand, so that the check below also covers a field that errorNewRuntime was given
    // no value for.
    e.FileName = core::toString("A48.dbf");
    // The casts to void give both branches one type, as one launch returns a Value and the other
    // an ErrorAction.
    EXPECT_THROW(substitute ? (void)errorLaunchSubstitute(errorScope(), e)
                            : (void)errorLaunch(errorScope(), e),
                 ShutdownRequest);
    // The launcher released the record before the shutdown path ran.
    EXPECT_TRUE(e.Description.empty());
    EXPECT_TRUE(e.FileName.empty());
    EXPECT_TRUE(e.SubSystem.empty());
    EXPECT_EQ(errorScope().launchDepth(), 0);
    EXPECT_EQ(callTrace().depth(), 2u);
  }
  // Quitting is not an unrecoverable error, so nothing may reach the diagnostic stream.
  EXPECT_EQ(takeDiagnostics(), "");

  // Without a shutdown path the process ends with exit code 0.
  errorScope().shutdownPath() = nullptr;
  // The hook still sets the quit request. A code of 0 shows that the process was ended by the
  // launcher, since a plain return would give -1 and a refused answer 1.
  Error e = errorNewRuntime(2, nullptr, 21, 1001, nullptr, nullptr, 0, 0);
  EXPECT_EQ(exitCodeOf([&] { errorLaunch(errorScope(), e); }), 0);
}

TEST_F(LauncherTest, RaisingFunctionsFillTheirRecords) {
  // Holds copies of the texts, because the raising function destroys its record before the test
  // can look at it.
  struct Seen {
    std::string subSystem, description, operation;
    std::uint16_t severity, genCode, subCode, osCode;
    std::uint32_t flags;
  };
  static Seen seen;
  installTestHook();
  hookBehaviour() = [](Error& e) {
    seen = {std::string(e.SubSystem),
            std::string(e.Description),
            std::string(e.Operation),
            e.Severity,
            e.GenCode,
            e.SubCode,
            e.OsCode,
            e.flags()};
    // Gives each record an answer that its kind of launch can take; whether false is then allowed
    // depends on CanDefault.
    return e.CanSubstitute ? Value::text("sub") : Value::logical(false);
  };
  const struct {
    const char* what;
    std::function<void()> raise;
    // raiseBaseError and raiseDbCmdError pass no flags, so the hook's false is refused and the
    // process ends with 1, after the hook has seen the record.
    int exitCode;  // -1: returned Default
    Seen expected;
  } cases[] = {
      {"base",
       [this] { raiseBaseError(errorScope(), 21, 1001, "Own text", nullptr); },
       1,
       {"BASE", "Own text", "", 2, 21, 1001, 0, 0}},
      {"base ex",
       [this] {
         // The null description is filled from the general code, 20 giving "Create error", while
         // the operation, the system code 5 and the flags pass through unchanged.
         EXPECT_EQ(
             raiseBaseErrorEx(errorScope(), 20, 1004, nullptr, "OP", 5, ErrorFlags::CanDefault),
             ErrorAction::Default);
       },
       -1,
       {"BASE", "Create error", "OP", 2, 20, 1004, 5, 4}},
      {"term",
       [this] {
         EXPECT_EQ(raiseTermError(errorScope(), 24, 7, nullptr, nullptr, 112, 5),
                   ErrorAction::Default);
       },
       -1,
       {"TERM", "Write error", "", 2, 24, 7, 112, 5}},
      {"dbcmd",
       [this] { raiseDbCmdError(errorScope(), 1, 1001, nullptr, "DBUSEAREA"); },
       1,
       {"DBCMD", "Argument error", "DBUSEAREA", 2, 1, 1001, 0, 0}},
      {"substitute",
       [this] {
         // The caller passes no flags; the function sets CanSubstitute itself, which is the 2
         // expected in the record.
         EXPECT_EQ(raiseBaseErrorSubstitute(errorScope(), 3, 0, nullptr, nullptr).asText(), "sub");
       },
       -1,
       {"BASE", "String overflow", "", 2, 3, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied so that a raise that never reached the hook cannot pass on the values of the case
    // before.
    seen = {};
    EXPECT_EQ(exitCodeOf(c.raise), c.exitCode);
    EXPECT_EQ(seen.subSystem, c.expected.subSystem);
    EXPECT_EQ(seen.description, c.expected.description);
    EXPECT_EQ(seen.operation, c.expected.operation);
    EXPECT_EQ(seen.severity, c.expected.severity);
    EXPECT_EQ(seen.genCode, c.expected.genCode);
    EXPECT_EQ(seen.subCode, c.expected.subCode);
    EXPECT_EQ(seen.osCode, c.expected.osCode);
    EXPECT_EQ(seen.flags, c.expected.flags);
  }
}

TEST_F(LauncherTest, InternalErrorPutsTextsOnlyInPlaceOfTheFirstTwoPercentS) {
  static bool shutdownRan = false;
  errorScope().shutdownPath() = [] { shutdownRan = true; };
  callTrace().enter("A");
  callTrace().setLine(1);
  callTrace().enter("B");
  callTrace().setLine(2);
  callTrace().enter("C");
  callTrace().setLine(3);
  // C is current and left out; the others follow from the innermost outwards, each with the line
  // it had reached.
  const std::string frames = "Called from B(2)\r\nCalled from A(1)\r\n";
  // In the first case the "%s" inside "X%s%n" is not replaced by the second argument, since
  // inserted text is not searched again. "Z\0W" is given with its length of 3 and still cut to "Z"
  // at the NUL. A null message takes the table's text, which is empty for 4242, while an empty
  // message is used as it is.
  const struct {
    std::uint32_t code;
    const char* message;
    std::string_view arg1, arg2;
    std::string text;
  } cases[] = {
      {9009, "a %s b %s c %s d %d %n %% e", "X%s%n", "Y%d", "a X%s%n b Y%d c %s d %d %n %% e"},
      {9009, "%s%s", "%n", "", "%n"},
      {9009, "no conversion %", "unused", "", "no conversion %"},
      {9009, "%s|%s", std::string_view("Z\0W", 3), "%x", "Z|%x"},
      {9004, nullptr, "ignored", "", "RDD invalid or failed to load"},
      {9013, nullptr, "", "", "No starting procedure"},
      {4242, nullptr, "", "", ""},
      {4294967295u, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // errorInternal only reads the trace, so the same frames serve every case.
    EXPECT_EQ(exitCodeOf([&] { errorInternal(errorScope(), c.code, c.message, c.arg1, c.arg2); }),
              1);
    EXPECT_EQ(takeDiagnostics(), unrecoverable(c.code, c.text) + frames);
  }
  EXPECT_FALSE(shutdownRan);

  // With the bottom frame current, or no frame at all, no frame is written.
  callTrace().clear();
  // The loop over the frames starts at the depth and runs only from 2 upwards, so depths 0 and 1
  // write none and the index, two less than the count, cannot wrap below 0.
  EXPECT_EQ(exitCodeOf([this] { errorInternal(errorScope(), 9001); }), 1);
  EXPECT_EQ(takeDiagnostics(), unrecoverable(9001, "Error recovery failure"));
  callTrace().enter("MAIN");
  EXPECT_EQ(exitCodeOf([this] { errorInternal(errorScope(), 9001); }), 1);
  EXPECT_EQ(takeDiagnostics(), unrecoverable(9001, "Error recovery failure"));
}

// Memory that has run out, for the lifetime of the object, with the
// exhaustion exit installed.
class NoMemoryLeft {
 public:
  // The exits are installed before allocations begin to fail, so that a failure always finds them
  // in place.
  explicit NoMemoryLeft(core::CoreScope& core) : core_(core) {
    installExhaustionExit(core_);
    platform::planHeapFailure(1, true);
  }
  // Undone in the opposite order: allocations work again before the exits are taken away. The
  // handlers are set to null, not to what stood before, so a later object has to install them
  // anew.
  ~NoMemoryLeft() {
    platform::planHeapFailure(0, false);
    core_.allocator().exhausted = nullptr;
    std::set_new_handler(nullptr);
  }
  // A copy would end the shortage a second time, while the other object still counts on it.
  NoMemoryLeft(const NoMemoryLeft&) = delete;
  NoMemoryLeft& operator=(const NoMemoryLeft&) = delete;

 private:
  // Must outlive this object, whose destructor writes to its allocator.
  core::CoreScope& core_;
};

// Running out of memory ends the program with 9009 at the allocation that
// failed, while its frames still stand; the message itself needs no memory.
TEST_F(LauncherTest, ExhaustedMemoryEndsWith9009WithTheFramesThatStand) {
  static bool shutdownRan = false;
  errorScope().shutdownPath() = [] { shutdownRan = true; };
  callTrace().enter("MAIN");
  callTrace().setLine(22);
  callTrace().enter("DBCREATE");
  const std::string expected =
      unrecoverable(9009, "Memory allocation failure") + "Called from MAIN(22)\r\n";
  const std::size_t writesBefore = fault_.count(platform::Call::kWriteFile);
  {
    NoMemoryLeft exhausted(core_);
    EXPECT_EQ(exitCodeOf([] { core::String text(100, 'x'); }), 1);
    EXPECT_EQ(takeDiagnostics(), expected);
    EXPECT_EQ(fault_.count(platform::Call::kWriteFile), writesBefore + 1);
    // Entering a frame needs memory too (two frames fill the trace's
    // room): the frame being entered is not there yet.
    ASSERT_EQ(callTrace().depth(), 2u);
    EXPECT_EQ(exitCodeOf([this] { callTrace().enter("FILE"); }), 1);
    // FILE was never entered, so DBCREATE is still current and the message is the same as before.
    EXPECT_EQ(takeDiagnostics(), expected);
    EXPECT_EQ(callTrace().depth(), 2u);
  }
  EXPECT_FALSE(shutdownRan);

  // The standard library's own allocations end the same way: operator new
  // calls the new handler when it finds no memory.
  {
    // The first object cleared the new-handler when it went, so this one installs it again.
    NoMemoryLeft exhausted(core_);
    // The handler is called directly below, and calling a null one would be undefined, so the test
    // stops here if none is set.
    ASSERT_NE(std::get_new_handler(), nullptr);
    EXPECT_EQ(exitCodeOf([] { std::get_new_handler()(); }), 1);
    EXPECT_EQ(takeDiagnostics(), expected);
  }
}

// A message longer than the fixed buffer, with many frames, is written whole
// in pieces while no memory is left.
TEST_F(LauncherTest, ALongUnrecoverableMessageNeedsNoMemory) {
  std::string frames;
  for (std::uint16_t i = 1; i <= 300; ++i) {
    callTrace().enter("DEEP");
    callTrace().setLine(i);
  }
  for (std::uint16_t i = 299; i >= 1; --i)
    frames += "Called from DEEP(" + std::to_string(i) + ")\r\n";
  // The fixed buffer holds 2048 bytes. The 28 bytes before the message leave room for 2020 of its
  // characters, the next 2048 fill the buffer again, and the last 932 share it with the first
  // frames. The message has no "%s", so the two arguments must not appear.
  const std::string message(5000, 'm');
  NoMemoryLeft exhausted(core_);
  EXPECT_EQ(exitCodeOf([&] { errorInternal(errorScope(), 9009, message.c_str(), "a", "b"); }), 1);
  // The file gathers the pieces in order, so a byte lost or repeated where the buffer was emptied
  // would show here.
  EXPECT_EQ(takeDiagnostics(), unrecoverable(9009, message) + frames);
}

}  // namespace
}  // namespace qn::errors
