// The process as the program sees it: the start-up sequence, the run of the
// test driver, and the one shutdown path that every ending goes through.
#include "driver/program.h"

#include <charconv>
#include <cstdlib>
#include <new>
#include <string>

#include "core/procedure_table.h"
#include "core/quit_request.h"
#include "driver/command_line.h"
#include "driver/memory_report.h"
#include "driver/test_driver.h"
#include "driver/trace_output.h"
#include "driver/usage.h"
#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "errors/report_handler.h"
#include "files/diagnostics.h"
#include "files/file_layer.h"
#include "platform/process_entry.h"
#include "tables/commands.h"

namespace qn::driver {
namespace {

// What shutdown needs to know about the run; lives in runProgram's frame.
struct RunState {
  platform::Platform* platform = nullptr;
  TraceOutput trace;
  bool infoSwitch = false;
  std::uint8_t errorLevel = 0;
};

RunState* g_run = nullptr;

// Thrown by the launcher's shutdown path and caught in runProgram: unwinding
// the stack releases every value that the running procedures held, so that
// shutdown finds only what the registries own.
struct ShutdownRequest {};

[[noreturn]] void unwindToShutdown() {
  throw ShutdownRequest{};
}

using Procedure = void(core::Args);

void writeLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += files::kCrLf;
  }
  files::writeDiagnostic(text);
}

// The STDERR switch: the number selects the handle of the standard error
// stream; 0, no number, or anything that is not a number selects the
// standard output.
void applyStderrSwitch(const CommandLine& cl) {
  auto value = cl.switchValue("STDERR");
  if (!value) return;
  int handle = 0;
  auto r = std::from_chars(value->data(), value->data() + value->size(), handle);
  if (r.ec != std::errc() || handle <= 0) handle = 1;
  files::setDiagnosticHandle(handle);
}

void writeIdentification(platform::Platform& platform) {
  std::string memory = "Available memory: ";
  std::uint64_t bytes = platform.availableMemory();
  if (bytes == 0) {
    memory += "unknown";
  } else {
    memory += std::to_string(bytes / 1024);
    memory += " KB";
  }
  writeLines({"Terminal: no console (windowed program, message boxes only)",
              "Version: Quillon tablecount " QN_VERSION,
              "Operating system: " + platform.systemName(), memory});
}

void writeBuildInfo() {
  writeLines({"Build: tablecount " QN_VERSION ", C++ " + std::to_string(__cplusplus),
              "Compiler: " __VERSION__});
}

// Start-up steps 1 to 8, with MAIN run in its frame in between.
void startAndRun(platform::Platform& platform, std::string_view commandLine, RunState& run) {
  // 1. Error level, quit request, error hook and call trace.
  run.errorLevel = 0;
  core::setQuitRequest(false);
  errors::clearErrorHook();
  errors::callTrace().clear();
  errors::setShutdownPath(&unwindToShutdown);

  CommandLine cl = parseCommandLine(platform.moduleFileName(), commandLine);
  applyStderrSwitch(cl);
  run.infoSwitch = cl.hasSwitch("INFO");

  // 2. Settings take their defaults. 3. The terminal layer finds no
  // console and changes nothing. 4. The English message table is the only
  // one, built into errorDescription.
  tables::resetSettings();

  // 5. The INFO and BUILD switches.
  if (run.infoSwitch) writeIdentification(platform);
  if (cl.hasSwitch("BUILD")) writeBuildInfo();

  // The program's procedures: the test driver and the table providers.
  core::procedures().add<Procedure>("MAIN", &MAIN);
  tables::addProcedures();

  core::Vector<core::Value> arguments = cl.procedureArguments();
  core::Args args(arguments);

  // 6. The initialisation steps: the error hook, then the table drivers.
  errors::call("ERRORSYS", errors::ERRORSYS, args);
  if (core::quitRequested()) return;
  tables::registerStartupDrivers();
  if (core::quitRequested()) return;

  // 7. The starting procedure.
  Procedure* main = core::procedures().find<Procedure>("MAIN");
  if (main == nullptr) errors::errorInternal(errors::kNoStartingProcedure);
  errors::call("MAIN", main, args);
}

}  // namespace

std::uint8_t errorLevel() {
  return g_run != nullptr ? g_run->errorLevel : 0;
}

namespace {

// Runs one step of shutdown. An error that a step raises is reported like any
// other; when its handler asks to end the program, the launcher's shutdown
// path unwinds to here, since shutdown is already running: the quit request
// is cleared again and shutdown goes on with its next step. False when the
// step was cut short so.
bool shutdownStep(void (*step)()) {
  try {
    step();
    return true;
  } catch (const ShutdownRequest&) {
    core::setQuitRequest(false);
    return false;
  }
}

}  // namespace

void releaseRunState() {
  // 3. All work areas, the driver list and the default driver name. A close
  // cut short leaves the areas after it listed; the next round closes them.
  while (!shutdownStep(&tables::closeAllAreas)) {
  }
  shutdownStep(&tables::releaseDrivers);
  // 4. From here on no error is reported through the hook (one raised later
  // ends the program with 9002), so the later steps need no such care.
  errors::clearErrorHook();
  // 5. The procedure registries, the alias names among them.
  tables::releaseAliases();
  core::procedures().clear();
  // 6. The terminal layer and key bindings hold nothing. 7. The settings
  // opened no output file.
  tables::resetSettings();
  // 8. The call trace.
  errors::callTrace().clear();
}

void shutdown() {
  RunState& run = *g_run;
  // 1. The quit request is cleared. 2. There are no exit procedures.
  core::setQuitRequest(false);
  // 3 to 8.
  releaseRunState();
  // 9. The memory report.
  writeMemoryReport(run.infoSwitch, run.trace);
  // 10. The standard process exit.
  run.platform->exitProcess(run.errorLevel);
  std::abort();  // the platform's exit does not return
}

}  // namespace qn::driver

namespace qn::platform {

int runProgram(Platform& platform, std::string_view commandLine) {
  using namespace qn::driver;
  // A help word shows the usage instead of a run, before anything touches a
  // file or memory.
  if (asksForUsage(commandLine)) platform.exitProcess(showUsage(platform) ? 0 : 1);

  // The descriptor table is set up before any procedure of the program runs.
  files::FileLayer layer(platform);
  files::installFileLayer(&layer);
  files::setDiagnosticHandle(2);
  // From here on, an allocation that finds no memory ends the program with
  // the unrecoverable error 9009, at the point where it failed.
  errors::installExhaustionExit();

  RunState run;
  run.platform = &platform;
  g_run = &run;
  // The first use of memory reads the trace settings.
  run.trace.configure(platform, layer);
  errors::installTraceLocator();

  try {
    startAndRun(platform, commandLine, run);
  } catch (const ShutdownRequest&) {
    // The error hook asked to end the program; the stack is unwound.
  } catch (const std::bad_alloc&) {
    // An allocation too large for any heap to hold (the exhaustion exit
    // handles every other failure where it happens).
    errors::errorInternal(errors::kMemoryAllocationFailure);
  }
  shutdown();
}

}  // namespace qn::platform
