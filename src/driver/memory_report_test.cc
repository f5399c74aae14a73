/*
 * Runs the memory report against a real file layer whose diagnostics go to a file, then compares
 * that file byte for byte. The allocator, the call trace and the file layer all belong to one test
 * stack, so a block that a test allocates is the block the report finds. Each test sets the trace
 * environment, builds the trace output from it, writes the report and reads the file back. The
 * last test checks only how level names are read.
 */
#include "driver/memory_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "errors/call_trace.h"
#include "errors/error_test_stack.h"
#include "files/diagnostics.h"

namespace qn::driver {
namespace {

// The report written to a file that stands in for the error stream.
class MemoryReport : public ::testing::Test {
 protected:
  MemoryReport() {
    stack_.files.setDiagnosticHandle(layer_.create("stderr.txt", files::AttrNormal));
  }
  // The report of the stack's memory, as shutdown writes it.
  void report(bool always, const TraceOutput& trace) {
    writeMemoryReport(stack_.core.allocator(), stack_.files, always, trace);
  }
  core::MemoryCounts memoryCounts() { return stack_.memoryCounts(); }
  errors::CallTrace& callTrace() { return stack_.errors.callTrace(); }
  std::string written(const char* name = "stderr.txt") {
    // Binary mode keeps each CR LF as written, which the exact comparisons need.
    std::ifstream in(stack_.dir.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TraceOutput traceAt(const char* level) {
    // Both variables are set before the trace output is built, because it reads them in its
    // constructor.
    fault_.setEnv("QN_TR_OUTPUT", std::nullopt);
    fault_.setEnv("QN_TR_LEVEL", std::string(level));
    return TraceOutput(fault_, stack_.files);
  }

  // Declared first, since the two references below are bound to its parts.
  errors::testing::ErrorTestStack stack_;
  platform::FaultPlatform& fault_ = stack_.fault;
  files::FileLayer& layer_ = stack_.files.layer();
};

// Ends without a line end: the warning starts with its own CR LF, and a report without a warning
// needs one added.
std::string header(const core::MemoryCounts& c) {
  return "\r\n----------------------------------------\r\nTotal memory allocated: " +
         std::to_string(c.peakBytes) + " bytes (" + std::to_string(c.peakBlocks) + " blocks)";
}

TEST_F(MemoryReport, SilentWhenNothingIsLeft) {
  report(false, traceAt("QN_TR_DEBUG"));
  EXPECT_EQ(written(), "");
}

TEST_F(MemoryReport, InfoSwitchGivesTheTotalsWithoutWarning) {
  report(true, traceAt("QN_TR_WARNING"));
  EXPECT_EQ(written(), header(memoryCounts()) + "\r\n");
}

// A block left gives the warning on the error stream, and its trace line
// there too, or in the file that QN_TR_OUTPUT names.
TEST_F(MemoryReport, ABlockLeftGivesTheWarningAndItsTraceLine) {
  const std::string warning =
      "\r\nWARNING! Memory allocated but not released: 24 bytes (1 blocks)\r\n";
  const std::string line = "core/allocator.cc: QN_TR_ERROR Block 1 (size 24) MAIN(27)\r\n";
  for (const char* traceFile : {static_cast<const char*>(nullptr), "trace.txt"}) {
    SCOPED_TRACE(traceFile != nullptr ? traceFile : "no trace file");
    void* block = nullptr;
    {
      errors::Frame frame(callTrace(), "MAIN");
      callTrace().setLine(27);
      block = core::allocate(24);
    }
    // With the trace emptied, MAIN(27) in the expected line can only come from what the block kept
    // when it was allocated.
    callTrace().clear();
    fault_.setEnv("QN_TR_OUTPUT",
                  traceFile != nullptr ? std::optional<std::string>(traceFile) : std::nullopt);
    fault_.setEnv("QN_TR_LEVEL", std::string("qn_tr_error"));
    const TraceOutput trace(fault_, stack_.files);
    const core::MemoryCounts c = memoryCounts();
    ASSERT_EQ(c.blocks, 1);
    // The error file grows over both passes, so each compares only what its own report added.
    const std::size_t before = written().size();
    report(false, trace);
    core::release(block);
    if (traceFile == nullptr) {
      EXPECT_EQ(written().substr(before), header(c) + warning + line);
    } else {
      EXPECT_EQ(written().substr(before), header(c) + warning);
      EXPECT_EQ(written(traceFile), line);
    }
  }
}

TEST_F(MemoryReport, TraceLinesOnlyFromLevelTwo) {
  void* block = core::allocate(8);
  // The warning needs only a block left; the block's own line also needs level 2, which this level
  // is below.
  report(false, traceAt("QN_TR_FATAL"));
  core::release(block);
  EXPECT_EQ(written().find("QN_TR_ERROR Block"), std::string::npos);
  EXPECT_NE(written().find("WARNING!"), std::string::npos);
}

TEST(TraceLevel, NamesInAnyCaseElseNone) {
  EXPECT_EQ(traceLevelFromName("QN_TR_ALWAYS"), 0);
  EXPECT_EQ(traceLevelFromName("qn_tr_debug"), 5);
  EXPECT_EQ(traceLevelFromName("Qn_Tr_Info"), 4);
  // The whole name must match, so a known name with a letter added gives no level, which differs
  // from level 0.
  EXPECT_EQ(traceLevelFromName("QN_TR_INFOX"), std::nullopt);
  EXPECT_EQ(traceLevelFromName(""), std::nullopt);
}

}  // namespace
}  // namespace qn::driver
