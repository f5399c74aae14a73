// The whole program run in this process: the file layer over a recording
// platform in a temporary folder, boxes answered at once, the process exit
// turned into an exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/allocator.h"
#include "core/quit_request.h"
#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "files/diagnostics.h"
#include "files/file_layer.h"
#include "platform/fault_platform.h"
#include "platform/process_entry.h"
#include "platform/system_platform.h"
#include "testing/temp_dir.h"

namespace qn::driver {
namespace {

using platform::FaultPlatform;

class ProgramRun : public ::testing::Test {
 protected:
  ProgramRun() : fault_(system_) {
    fault_.setExitThrows(true);
    fault_.setMessageBoxAnswer(1);
    fault_.setEnv("QN_TR_OUTPUT", std::nullopt);
    fault_.setEnv("QN_TR_LEVEL", std::nullopt);
    platform::setCurrent(&fault_);
  }
  ~ProgramRun() override {
    files::installFileLayer(nullptr);
    platform::setCurrent(nullptr);
  }

  // Runs the program; its exit code.
  int run(const char* commandLine = "") {
    try {
      platform::runProgram(fault_, commandLine);
    } catch (const platform::ProcessExit& exit) {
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
  platform::SystemPlatform system_;
  FaultPlatform fault_;
};

TEST_F(ProgramRun, CountsToFortySevenAndReportsTheFailedOpen) {
  const auto blocksBefore = core::memoryCounts().blocks;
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
  EXPECT_EQ(core::memoryCounts().blocks, blocksBefore);
  EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "qnerror.log"));
  EXPECT_EQ(std::filesystem::file_size(tmp_.path() / "A255.dbf"), 259u);
  // Shutdown cleared what start-up set.
  EXPECT_FALSE(core::quitRequested());
  EXPECT_FALSE(errors::ERRORBLOCK().has_value());
  EXPECT_EQ(errors::callTrace().depth(), 0u);
}

TEST_F(ProgramRun, TraceOutputHoldsOneSlotForTheRun) {
  fault_.setEnv("QN_TR_OUTPUT", "trace.txt");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(infoBoxes(), 46);
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "trace.txt"));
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
  const auto countsBefore = core::memoryCounts();
  EXPECT_EQ(run("--help //INFO"), 0);
  EXPECT_EQ(core::memoryCounts().peakBlocks, countsBefore.peakBlocks);
  EXPECT_EQ(core::memoryCounts().blocks, countsBefore.blocks);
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

}  // namespace
}  // namespace qn::driver
