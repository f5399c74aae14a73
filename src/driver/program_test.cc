// The whole program run in this process: the file layer over a recording
// platform in a temporary folder, boxes answered at once, the process exit
// turned into an exception.
#include "driver/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/core_scope.h"
#include "core/quit_request.h"
#include "driver/usage.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "errors/error_test_stack.h"
#include "errors/launcher.h"
#include "files/diagnostics.h"
#include "files/file_layer.h"
#include "platform/heap.h"
#include "platform/testing/system_platform.h"
#include "tables/driver_registry.h"
#include "tables/table_driver.h"
#include "tables/tables_scope.h"
#include "testing/fault_platform.h"
#include "testing/heap_fault.h"
#include "testing/temp_dir.h"

namespace qn::driver {
namespace {

using platform::FaultPlatform;

// The system platform, but what the program writes to its standard output
// and error streams is kept instead of written, so that a test run prints
// only the runner's lines.
class QuietSystem : public platform::SystemPlatform {
 public:
  bool writeFile(platform::OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override {
    if (handle != getStdHandle(platform::StdStream::kOutput) &&
        handle != getStdHandle(platform::StdStream::kError))
      return platform::SystemPlatform::writeFile(handle, buffer, count, done);
    streams.append(static_cast<const char*>(buffer), count);
    *done = count;
    return true;
  }

  std::string streams;
};

// The recording platform with a hand in the run: `onBox` is called before
// each box is answered, and what the program writes to the standard error
// stream is kept as well as written.
class WatchedPlatform : public FaultPlatform {
 public:
  explicit WatchedPlatform(platform::Platform& inner)
      : FaultPlatform(inner), stdErr_(inner.getStdHandle(platform::StdStream::kError)) {}

  std::function<void(const std::string& text, const std::string& title)> onBox;
  std::string errorStream;

  // What the run's state held when the process ended inside a run.
  struct AtExit {
    bool quitRequested;
    bool hookInstalled;
    std::size_t frames;
    std::int64_t blocks;
    std::int64_t peakBlocks;
    std::int64_t peakBytes;
  };
  std::optional<AtExit> atExit;

  bool writeFile(platform::OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override {
    if (handle == stdErr_) errorStream.append(static_cast<const char*>(buffer), count);
    return FaultPlatform::writeFile(handle, buffer, count, done);
  }
  int messageBox(platform::WindowHandle owner, const char* text, const char* title,
                 std::uint32_t style) override {
    if (onBox) onBox(text, title);
    return FaultPlatform::messageBox(owner, text, title, style);
  }
  // A run that ended without shutdown (an unrecoverable error) leaves its
  // state to the runtime's end, which the exit's unwinding reaches; memory
  // that a test made run out is there again for it.
  [[noreturn]] void exitProcess(int code) override {
    if (code != 0) platform::planHeapFailure(0, false);
    noteState();
    FaultPlatform::exitProcess(code);
  }
  [[noreturn]] void exitBySignal(int signal) override {
    noteState();
    FaultPlatform::exitBySignal(signal);
  }

 private:
  void noteState() {
    // The platform is not handed the run's state; the error layer's, which
    // is installed for memory running out, leads to it.
    if (!platform::Installed<errors::ErrorScope>::present()) return;
    errors::ErrorScope& errors = platform::Installed<errors::ErrorScope>::get();
    const core::AllocatorState& memory = errors.core().allocator();
    atExit = {errors.core().quitRequested(), errors::ERRORBLOCK(errors).has_value(),
              errors.callTrace().depth(),    memory.counts.blocks,
              memory.counts.peakBlocks,      memory.counts.peakBytes};
  }

  platform::OsHandle stdErr_;
};

class ProgramRun : public ::testing::Test {
 protected:
  ProgramRun() : fault_(system_) {
    fault_.setExitThrows(true);
    fault_.setMessageBoxAnswer(1);
    fault_.setEnv("QN_TR_OUTPUT", std::nullopt);
    fault_.setEnv("QN_TR_LEVEL", std::nullopt);
  }

  // Runs the program; its exit code (128 + the signal for an end by a
  // signal, kept in exitSignal_). The run's runtime ends as the exit unwinds
  // the run.
  int run(const char* commandLine = "") {
    try {
      runProgram(fault_, commandLine);
    } catch (const platform::ProcessExit& exit) {
      exitSignal_ = exit.signal;
      return exit.code;
    }
    ADD_FAILURE() << "the program returned instead of ending the process";
    return -1;
  }

  std::string read(const char* name) {
    std::ifstream in(tmp_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int infoBoxes() const {
    int n = 0;
    for (const auto& box : fault_.boxes()) n += box.title == "Information";
    return n;
  }

  test_support::TempDir tmp_;
  QuietSystem system_;
  WatchedPlatform fault_;
  int exitSignal_ = 0;
};

constexpr const char* kStopTitle = "Corvel for Quillon Error";
// What the process entries end with too when memory runs out before the
// runtime stands.
const std::string kNoMemory(errors::kNoMemoryAtStartUp);

TEST_F(ProgramRun, CountsToFortySevenAndReportsTheFailedOpen) {
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(fault_.boxes().size(), 48u);
  for (int i = 0; i < 47; ++i) {
    EXPECT_EQ(fault_.boxes()[i].text, std::to_string(i + 1));
    EXPECT_EQ(fault_.boxes()[i].style, 0x40u);
  }
  const auto& stop = fault_.boxes().back();
  EXPECT_EQ(stop.title, "Corvel for Quillon Error");
  EXPECT_EQ(stop.style, 0x10u);
  EXPECT_EQ(stop.text,
            "Error: Open error\rOperation: \rError log could not be saved to qnerror.log file\r\r"
            "Called from DBUSEAREA(0)\rCalled from MAIN(27)\r");
  // Everything the run allocated was released before the memory report.
  ASSERT_TRUE(fault_.atExit.has_value());
  EXPECT_EQ(fault_.atExit->blocks, 0);
  // The peak that the report shows ("Total memory allocated"), reached in
  // the second loop: MAIN holds the structure until it returns. The
  // program's path, the first argument, is the one part that depends on
  // where the program lies: its block grows by a byte with each character.
  // The bytes are those of a 64-bit build or of a 32-bit one, whose
  // pointers take half the room.
  const std::string path = fault_.moduleFileName();
  ASSERT_GT(path.size(), 15u);
  EXPECT_EQ(fault_.atExit->peakBlocks, 119);
  const std::int64_t peakBytes = sizeof(void*) == 8 ? 31887 : 27703;
  EXPECT_EQ(fault_.atExit->peakBytes - static_cast<std::int64_t>(path.size()), peakBytes);
  EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "qnerror.log"));
  EXPECT_EQ(std::filesystem::file_size(tmp_.path() / "A255.dbf"), 259u);
  // Shutdown cleared what start-up set.
  EXPECT_FALSE(fault_.atExit->quitRequested);
  EXPECT_FALSE(fault_.atExit->hookInstalled);
  EXPECT_EQ(fault_.atExit->frames, 0u);
}

TEST_F(ProgramRun, TraceOutputHoldsOneSlotForTheRun) {
  fault_.setEnv("QN_TR_OUTPUT", "trace.txt");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(infoBoxes(), 46);
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "trace.txt"));
}

// Diagnostics go to a chosen slot only while it holds a stream: slot 5,
// free at start-up and a table's when memory runs out, gives them to the
// standard error stream, and the table keeps its bytes.
TEST_F(ProgramRun, TheStderrSwitchWritesIntoNoTable) {
  fault_.onBox = [](const std::string& text, const std::string&) {
    if (text == "3") platform::planHeapFailure(1, true);
  };
  EXPECT_EQ(run("//STDERR:5"), 1);
  platform::planHeapFailure(0, false);
  EXPECT_EQ(std::filesystem::file_size(tmp_.path() / "A3.dbf"), 259u);
  EXPECT_EQ(fault_.errorStream, kNoMemory + "Called from MAIN(27)\r\n");
}

TEST_F(ProgramRun, WritesNothingOnTheErrorStreamWhenNothingIsLeft) {
  EXPECT_EQ(run(), 0);
  for (const auto& call : fault_.calls()) {
    if (call.call == platform::Call::kWriteFile) {
      EXPECT_NE(call.handle, system_.getStdHandle(platform::StdStream::kError));
    }
  }
}

TEST_F(ProgramRun, TheFirstFailedCreationIsReportedAndLogged) {
  std::filesystem::create_directory(tmp_.path() / "A3.dbf");
  EXPECT_EQ(run("some words //BUILDX"), 0);
  ASSERT_EQ(fault_.boxes().size(), 1u);
  const std::string report =
      "Error: Create error\rOperation: \rError log saved to qnerror.log file\r\r"
      "Called from DBCREATE(0)\rCalled from MAIN(22)\r";
  EXPECT_EQ(fault_.boxes()[0].text, report);
  EXPECT_EQ(read("qnerror.log"), report + "\x1a");
  EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "A4.dbf"));
}

TEST_F(ProgramRun, AHelpWordShowsTheUsageAndTouchesNoFile) {
  // A run sets up its own counts; the help text's would come here.
  core::CoreScope counted;
  const core::MemoryCounts& counts = counted.allocator().counts;
  const auto countsBefore = counts;
  EXPECT_EQ(run("--help //INFO"), 0);
  EXPECT_EQ(counts.peakBlocks, countsBefore.peakBlocks);
  EXPECT_EQ(counts.blocks, countsBefore.blocks);
  // On the standard output where there is a console, else in one box.
  const bool console = system_.hasConsole();
  EXPECT_EQ(fault_.boxes().size(), console ? 0u : 1u);
  bool wrote = false;
  for (const auto& call : fault_.calls()) {
    EXPECT_TRUE(
        call.call == platform::Call::kGetStdHandle || call.call == platform::Call::kWriteFile ||
        call.call == platform::Call::kMessageBox || call.call == platform::Call::kExitProcess)
        << platform::callName(call.call);
    wrote = wrote || call.call == platform::Call::kWriteFile;
  }
  EXPECT_EQ(wrote, console);
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

// A usage that cannot be written is told on the standard error stream, as
// the standard tools do, and the run ends with 1; a reader that has gone is
// no failure: the run ends with 0 and says nothing.
TEST_F(ProgramRun, AUsageThatCannotBeWrittenIsToldAndEndsWithOne) {
  if (!system_.hasConsole()) GTEST_SKIP() << "the usage is a box on this system";
  const struct {
    const char* word;
    std::uint32_t error;
    int code;
    std::string told;
  } cases[] = {
      {"--help", platform::Win32Error::kDiskFull, 1,
       "tablecount: write error: " + system_.errorText(platform::Win32Error::kDiskFull) +
           std::string(platform::kMessageLineEnd)},
      {"--version", platform::Win32Error::kNoData, 0, ""},
  };
  for (const auto& c : cases) {
    fault_.errorStream.clear();
    fault_.failCall(platform::Call::kWriteFile, 1, c.error);
    EXPECT_EQ(run(c.word), c.code) << c.word;
    EXPECT_EQ(fault_.errorStream, c.told);
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
  }
}

TEST_F(ProgramRun, AnUnknownOptionIsAUsageErrorAndTouchesNoFile) {
  core::CoreScope counted;
  const core::MemoryCounts& counts = counted.allocator().counts;
  const auto countsBefore = counts;
  EXPECT_EQ(run("--hlep //INFO"), kUsageErrorExitCode);
  EXPECT_EQ(counts.peakBlocks, countsBefore.peakBlocks);
  // On the standard error stream where there is a console, else in one box.
  const std::string text = usageErrorText("--hlep");
  if (system_.hasConsole()) {
    EXPECT_EQ(fault_.errorStream, text);
    EXPECT_TRUE(fault_.boxes().empty());
  } else {
    EXPECT_EQ(fault_.errorStream, "");
    ASSERT_EQ(fault_.boxes().size(), 1u);
    EXPECT_EQ(fault_.boxes()[0].text, text);
  }
  EXPECT_EQ(fault_.count(platform::Call::kCreateFile), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

// Memory that runs out and stays out ends the run with 9009 where the
// allocation failed, with the frames that stand there, and nothing after:
// no further box, no report, no memory report, exit code 1. Once the stop
// box is shown nothing needs memory any more: shutdown ends the run as usual.
TEST_F(ProgramRun, MemoryRunningOutEndsTheRunWith9009WhereItFails) {
  const struct {
    const char* name;
    const char* boxText;  // memory runs out when this box is shown; null: at once
    int exitCode;
    std::size_t boxes;
    std::string errorStream;
  } cases[] = {
      {"at start-up", nullptr, 1, 0, kNoMemory},
      {"in the test driver", "3", 1, 3, kNoMemory + "Called from MAIN(27)\r\n"},
      {"after the report", kStopTitle, 0, 48, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fault_.errorStream.clear();
    fault_.onBox = [&](const std::string& text, const std::string& title) {
      if (text == c.boxText || title == c.boxText) platform::planHeapFailure(1, true);
    };
    if (c.boxText == nullptr) platform::planHeapFailure(1, true);
    const std::size_t boxesBefore = fault_.boxes().size();
    EXPECT_EQ(run(), c.exitCode);
    platform::planHeapFailure(0, false);
    EXPECT_EQ(fault_.boxes().size() - boxesBefore, c.boxes);
    EXPECT_EQ(fault_.errorStream, c.errorStream);
    EXPECT_EQ(std::filesystem::exists(tmp_.path() / "A1.dbf"), c.boxes > 0);
  }
}

// A close whose error is reported during shutdown: the handler's quit request
// cuts that close short, shutdown goes on with the next area and ends the
// process with its exit code.
bool (*g_close)(tables::WorkArea& area) = nullptr;
int g_raisingCloses = 0;
std::vector<int> g_closedAreas;

bool closeThatRaises(tables::WorkArea& area) {
  g_closedAreas.push_back(area.number);
  const bool closed = g_close(area);
  if (g_raisingCloses > 0) {
    --g_raisingCloses;
    errors::Error error = tables::fileError(22, 1011, "A1.dbf", errors::ErrorFlags::CanDefault);
    area.driver->error(area, error);
  }
  return closed;
}

TEST_F(ProgramRun, AnErrorRaisedWhileShutdownClosesTheAreasIsReportedAndShutdownGoesOn) {
  Runtime* running = nullptr;
  fault_.onBox = [&running](const std::string& text, const std::string&) {
    if (text != "1") return;
    tables::DriverRegistry& registry = running->tables().drivers();
    tables::DriverEntry& entry = registry.entry(*registry.find("DBFCDX"));
    g_close = entry.ops.close;
    entry.ops.close = &closeThatRaises;
  };
  g_raisingCloses = 2;
  g_closedAreas.clear();  // a repeated run of the test starts afresh
  // The run as runProgram makes it, held here so that the box can reach it.
  int code = -1;
  try {
    Runtime runtime(fault_);
    running = &runtime;
    runtime.run("");
  } catch (const platform::ProcessExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_raisingCloses, 0);
  // Each area was closed once, in order; the failed open's area 48 too.
  std::vector<int> numbers;
  for (int i = 1; i <= 48; ++i) numbers.push_back(i);
  EXPECT_EQ(g_closedAreas, numbers);
  ASSERT_EQ(fault_.boxes().size(), 50u);
  EXPECT_EQ(infoBoxes(), 47);
  for (std::size_t i = 48; i < 50; ++i) {
    EXPECT_EQ(fault_.boxes()[i].title, kStopTitle);
    EXPECT_EQ(fault_.boxes()[i].text.rfind("Error: Close error\r", 0), 0u)
        << fault_.boxes()[i].text;
  }
  // Every area was closed and released, and nothing else reached the
  // standard error stream.
  ASSERT_TRUE(fault_.atExit.has_value());
  EXPECT_EQ(fault_.atExit->blocks, 0);
  EXPECT_EQ(fault_.errorStream, "");
  EXPECT_FALSE(fault_.atExit->quitRequested);
  EXPECT_EQ(std::filesystem::file_size(tmp_.path() / "A47.dbf"), 259u);
}

// A quit asked from outside (a signal, here the recording platform's answer
// from a chosen call on) lets the step in progress finish, a table's
// creation whole; then nothing more is made, opened or shown, shutdown
// closes every area, and the process ends by that signal instead of with 0.
TEST_F(ProgramRun, AQuitAskedFromOutsideFinishesTheStepThenEndsThroughShutdownByTheSignal) {
  using platform::Call;
  using platform::CallRecord;
  const struct {
    const char* name;
    Call call;  // the quit is asked just before the nth call of this kind
    int nth;
    int signal;
    int made;   // the tables made, each whole; the next one is not there
    int boxes;  // the information boxes shown
    bool stopBox;
  } cases[] = {
      {"while a table is created", Call::kCreateFile, 3, 15, 3, 0, false},
      {"while a table is written", Call::kWriteFile, 5, 2, 2, 0, false},
      {"while a table is opened", Call::kCreateFile, 255 + 5, 1, 255, 4, false},
      {"while a box waits", Call::kMessageBox, 3, 15, 255, 3, false},
      {"while the stop box waits", Call::kMessageBox, 48, 15, 255, 47, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(tmp_.path()))
      std::filesystem::remove_all(entry.path());
    fault_.clearCalls();
    const std::size_t boxesBefore = fault_.boxes().size();
    std::optional<std::size_t> asked;
    fault_.beforeCall(c.call, c.nth, [&] {
      asked = fault_.calls().size();
      fault_.setQuitSignal(c.signal);
    });
    EXPECT_EQ(run(), 128 + c.signal);
    fault_.setQuitSignal(0);
    EXPECT_EQ(exitSignal_, c.signal);
    ASSERT_TRUE(asked.has_value());

    for (int n = 1; n <= c.made; ++n) {
      const std::string name = "A" + std::to_string(n) + ".dbf";
      ASSERT_EQ(read(name.c_str()).size(), 259u) << name;
    }
    EXPECT_FALSE(
        std::filesystem::exists(tmp_.path() / ("A" + std::to_string(c.made + 1) + ".dbf")));
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "qnerror.log"));
    std::vector<std::string> shown;
    for (std::size_t i = boxesBefore; i < fault_.boxes().size(); ++i)
      shown.push_back(fault_.boxes()[i].text);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.boxes + (c.stopBox ? 1 : 0)));
    for (int i = 0; i < c.boxes; ++i) EXPECT_EQ(shown[i], std::to_string(i + 1));

    // After the call in progress when the quit was asked: no file made or
    // opened, no box; every handle the run opened is closed; the last call
    // is the end by the signal.
    const auto& calls = fault_.calls();
    std::vector<platform::OsHandle> open;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const CallRecord& call = calls[i];
      if (i > *asked) {
        EXPECT_NE(call.call, Call::kCreateFile) << i << " " << call.text;
        EXPECT_NE(call.call, Call::kMessageBox) << i << " " << call.text;
      }
      if (!call.ok) continue;
      if (call.call == Call::kCreateFile) open.push_back(call.handle);
      if (call.call == Call::kDuplicateHandle) open.push_back(call.b);
      if (call.call == Call::kCloseHandle) std::erase(open, call.handle);
    }
    EXPECT_TRUE(open.empty()) << open.size() << " handles left open";
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().call, Call::kExitBySignal);
    EXPECT_EQ(calls.back().a, c.signal);
    // Shutdown ran: the quit request cleared, the hook removed, every block
    // given back.
    ASSERT_TRUE(fault_.atExit.has_value());
    EXPECT_FALSE(fault_.atExit->quitRequested);
    EXPECT_FALSE(fault_.atExit->hookInstalled);
    EXPECT_EQ(fault_.atExit->blocks, 0);
  }
}

}  // namespace
}  // namespace qn::driver
