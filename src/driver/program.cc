// The process as the program sees it: the start-up sequence, the run of the
// test driver, and the one shutdown path that every ending goes through.
#include "driver/program.h"

#include <charconv>
#include <cstdlib>
#include <new>
#include <string>

#include "core/procedure_table.h"
#include "driver/command_line.h"
#include "driver/memory_report.h"
#include "driver/standard_error.h"
#include "driver/test_driver.h"
#include "driver/trace_output.h"
#include "driver/usage.h"
#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "errors/report_handler.h"
#include "files/diagnostics.h"
#include "tables/commands.h"

namespace qn::driver {
namespace {

// The exit code that shutdown ends the process with. Nothing in this program
// changes it.
constexpr int kErrorLevel = 0;

using Procedure = void(const RunScopes& run, core::Args args);

// The STDERR switch: the number selects the handle of the standard error
// stream; 0, no number, or anything that is not a number selects the
// standard output. Only a handle that holds a stream takes the diagnostics:
// a standard stream, a device or a pipe, or the trace file. Any other, free
// now or holding a file, would have them written into whatever file holds
// it when they come, a table among them; they go to the standard error
// stream instead.
void applyStderrSwitch(files::FilesScope& files, const CommandLine& cl, files::Handle traceFile) {
  auto value = cl.switchValue("STDERR");
  if (!value) return;
  int handle = 0;
  auto r = std::from_chars(value->data(), value->data() + value->size(), handle);
  if (r.ec != std::errc() || handle <= 0) handle = 1;
  const bool stream = handle <= 2 || handle == traceFile || files.layer().isStream(handle);
  files.setDiagnosticHandle(stream ? handle : 2);
}

// The compiler's name and version in one form for every build: "GCC 12.2.0"
// (the mingw-w64 GCC too), "Clang 14.0.6". Clang also calls itself GCC, so
// it is asked first.
#define QN_TEXT_OF(x) #x
#define QN_TEXT(x) QN_TEXT_OF(x)
#if defined(__clang__)
#define QN_COMPILER \
  "Clang " QN_TEXT(__clang_major__) "." QN_TEXT(__clang_minor__) "." QN_TEXT(__clang_patchlevel__)
#elif defined(__GNUC__)
#define QN_COMPILER \
  "GCC " QN_TEXT(__GNUC__) "." QN_TEXT(__GNUC_MINOR__) "." QN_TEXT(__GNUC_PATCHLEVEL__)
#else
#define QN_COMPILER "an unknown compiler"
#endif

// The standard process exit with `code`; but a process asked from outside
// to quit (a signal) ends as that signal ends it, so that whoever sent it
// sees it obeyed.
[[noreturn]] void endProcess(platform::Platform& platform, int code) {
  if (const int signal = platform.quitSignal(); signal != 0) platform.exitBySignal(signal);
  platform.exitProcess(code);
  std::abort();  // the platform's exits do not return
}

}  // namespace

Runtime::Runtime(platform::Platform& platform)
    : platform_(platform),
      files_(platform),
      errors_(core_, files_, platform, &errors::unwindToShutdown),
      tables_(files_.layer(), platform, errors_, core_.procedures()),
      trace_(platform, files_) {}

Runtime::~Runtime() {
  release();
}

void Runtime::writeLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += files::kCrLf;
  }
  files::writeDiagnostic(files_, text);
}

void Runtime::writeIdentification() {
  std::string memory = "Available memory: ";
  std::uint64_t bytes = platform_.availableMemory();
  if (bytes == 0) {
    memory += "unknown";
  } else {
    memory += std::to_string(bytes / 1024);
    memory += " KB";
  }
  writeLines({"Terminal: no console of its own (it speaks through message boxes only)",
              "Version: Quillon tablecount " QN_VERSION,
              "Operating system: " + platform_.systemName(), memory});
}

void Runtime::writeBuildInfo() {
  writeLines({"Build: tablecount " QN_VERSION ", C++ " + std::to_string(__cplusplus),
              "Compiler: " QN_COMPILER});
}

// The runtime's construction has already cleared the quit request, the error
// hook and the call trace, and given the settings their defaults. The
// program has no console of its own to prepare, and the English message
// table is the only one, built into errorDescription.
void Runtime::startAndRun(std::string_view commandLine) {
  CommandLine cl = parseCommandLine(platform_.moduleFileName(), commandLine);
  applyStderrSwitch(files_, cl, trace_.file());
  infoSwitch_ = cl.hasSwitch("INFO");

  // The identification and build lines the switches ask for.
  if (infoSwitch_) writeIdentification();
  if (cl.hasSwitch("BUILD")) writeBuildInfo();

  // The program's procedures: the test driver and the table providers.
  core::ProcedureTable& procedures = core_.procedures();
  procedures.add<Procedure>("MAIN", &MAIN);
  tables::addProcedures(procedures);

  core::Vector<core::Value> arguments = cl.procedureArguments();
  core::Args args(arguments);

  // The initialisation steps: the error hook first, so that it is in place
  // before any table operation runs, then the table drivers.
  errors::CallTrace& trace = errors_.callTrace();
  errors::call(trace, "ERRORSYS", errors::ERRORSYS, errors_, args);
  tables::registerStartupDrivers(tables_);

  // The starting procedure.
  Procedure* main = procedures.find<Procedure>("MAIN");
  if (main == nullptr) errors::errorInternal(errors_, errors::kNoStartingProcedure);
  const RunScopes run{platform_, core_, files_, errors_, tables_};
  errors::call(trace, "MAIN", main, run, args);
}

void Runtime::release() {
  tables::releaseLayers(tables_, errors_, core_);
}

void Runtime::run(std::string_view commandLine) {
  try {
    startAndRun(commandLine);
  } catch (const errors::ShutdownRequest&) {
    // The error hook asked to end the program; the stack is unwound.
  } catch (const std::bad_alloc&) {
    // An allocation too large for any heap to hold (the exhaustion exit
    // handles every other failure where it happens).
    errors::errorInternal(errors_, errors::kMemoryAllocationFailure);
  }
  shutdown();
}

void Runtime::shutdown() {
  // The quit request is cleared; the program has no exit procedures.
  core_.setQuitRequest(false);
  release();
  writeMemoryReport(core_.allocator(), files_, infoSwitch_, trace_);
  endProcess(platform_, kErrorLevel);
}

bool runShowsTextOnly(std::string_view commandLine) {
  return textRequest(commandLine) != TextRequest::kNone;
}

int runProgram(platform::Platform& platform, std::string_view commandLine) {
  // A help or version word shows its text instead of a run, and an unknown
  // option its usage error, before anything touches a file or memory.
  if (const TextRequest request = textRequest(commandLine); request != TextRequest::kNone) {
    if (request == TextRequest::kUnknownOption) {
      showUsageError(platform, commandLine);
      platform.exitProcess(kUsageErrorExitCode);
    }
    const bool shown = showText(platform, request);
    if (!shown && platform.hasConsole()) {
      // A reader that has gone (`tablecount --help | head -1`) wanted no
      // more of the text: nothing failed that is worth a word.
      if (platform.lastError() == platform::Win32Error::kNoData) endProcess(platform, 0);
      // Any other text that could not be written is told on the standard
      // error stream, as the standard tools do.
      tellOnStandardError(platform,
                          "tablecount: write error: " + platform.errorText(platform.lastError()));
    }
    endProcess(platform, shown ? 0 : 1);
  }

  // From here on the descriptor table is set up, and an allocation that
  // finds no memory ends the program with the unrecoverable error 9009, at
  // the point where it failed.
  Runtime runtime(platform);
  runtime.run(commandLine);
}

}  // namespace qn::driver
