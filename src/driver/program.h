// The runtime of the program: the state of every layer, and the one
// shutdown path that every ending goes through.
#pragma once

#include <initializer_list>
#include <string_view>

#include "core/core_scope.h"
#include "driver/trace_output.h"
#include "errors/error_scope.h"
#include "files/files_scope.h"
#include "platform/platform.h"
#include "tables/tables_scope.h"

namespace qn::driver {

// Owns the run. Its members are the parts of the run in start-up order; each
// is built with what it needs from the parts above it, and the run's steps
// are its methods. The process normally ends in shutdown; the destructor,
// which only a test sees, gives the same back as shutdown does.
class Runtime {
 public:
  explicit Runtime(platform::Platform& platform);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The run of the words `commandLine`: the start-up steps that run
  // procedures, MAIN, and shutdown, which every ending goes through. An
  // allocation too large for any heap ends the program with 9009. Never
  // returns.
  [[noreturn]] void run(std::string_view commandLine);

  // Shutdown: clears the quit request, gives back the run's state (see
  // release), writes the memory report when it is due and ends the process
  // with the error level, 0; a process asked from outside to quit ends by
  // that signal instead (Platform::exitBySignal). Never returns.
  [[noreturn]] void shutdown();

  // The run's table layer, for whoever holds the runtime and changes a
  // driver while it runs (as a test of shutdown does).
  tables::TablesScope& tables() { return tables_; }

 private:
  // The start-up steps that run procedures, with MAIN run in its frame at
  // the end. Inlined into run, so that the unwinding of a quit ends in the
  // one frame that holds MAIN's frame, the arguments and the catch: the
  // unwinder lands there once, instead of once to clean up here and once
  // more to catch.
  [[gnu::always_inline]] inline void startAndRun(std::string_view commandLine);
  // Diagnostic lines, each ended by CR LF.
  void writeLines(std::initializer_list<std::string_view> lines);
  void writeIdentification();
  void writeBuildInfo();

  // The run's state given back, each layer's part in shutdown's order; the
  // file layer, the trace output and the platform stay for the memory report
  // and the exit. Doing it again changes nothing.
  void release();

  platform::Platform& platform_;
  // Start-up, in this order (the declaration order):
  core::CoreScope core_;        // memory counted from here, the quit request clear, no
                                // procedure
  files::FilesScope files_;     // the slot table; diagnostics on handle 2
  errors::ErrorScope errors_;   // out of memory ends with 9009, blocks remember the
                                // innermost frame, no hook, an empty call trace, and the
                                // shutdown path unwinds to the program's start
  tables::TablesScope tables_;  // every setting at its default; no area, driver or alias
  TraceOutput trace_;           // the trace level and file, read from the environment
                                // here, the file made through the file layer
  bool infoSwitch_ = false;     // the INFO switch: the memory report even with nothing left
};

// The meeting point of the process entries (main on POSIX, WinMain on
// Windows, beside this file) and the program: each entry builds the system
// platform and calls runProgram.

// Runs the program on `platform`, which the runtime hands to every layer.
// `commandLine` is the command line as Windows hands it to a GUI program: the
// words after the program's own name, as one text. Normally never returns,
// since the program ends the process itself; the entry returns the result as
// exit code if it does.
int runProgram(platform::Platform& platform, std::string_view commandLine);

// Whether the run that `commandLine` asks for only shows a text (the usage,
// the version or a usage error) and so must create no file. The entry asks before it makes
// the system platform, which opens the box log: such a run never makes one.
// On POSIX it shows no box and opens no log; on Windows its one box goes to a
// log that exists already.
bool runShowsTextOnly(std::string_view commandLine);

}  // namespace qn::driver
