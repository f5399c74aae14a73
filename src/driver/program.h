// The runtime of the program: the state of every layer, set up in start-up
// order and given back in reverse, and the one shutdown path that every
// ending goes through.
#pragma once

#include <string_view>

#include "driver/trace_output.h"
#include "platform/platform.h"
#include "tables/tables_scope.h"

namespace qn::driver {

// Owns the run. Its construction is the start-up of the process state,
// layer by layer (see the scopes): the platform is installed, the quit
// request cleared and the procedure table emptied; the file layer's slot
// table is set up and installed, with diagnostics on handle 2; running out
// of memory ends the program with 9009, blocks remember the call trace's
// innermost frame, the hook slot and the call trace are empty and the
// launcher's shutdown path unwinds to the program's start; the settings
// take their defaults; last the trace output is read from the environment.
// Its end gives all of it back in reverse, which only a test sees: the
// process normally ends in shutdown.
class Runtime {
 public:
  explicit Runtime(platform::Platform& platform);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // What the INFO switch asked for: the memory report even when nothing is
  // left allocated.
  void setInfoSwitch(bool on) { infoSwitch_ = on; }

  // Shutdown: clears the quit request, closes all work areas and forgets the
  // drivers (an error raised by a close is reported, and when its handler
  // asks to end the program the next area is closed), the alias names and
  // the settings, removes the error hook, empties the call trace and the
  // procedure table, writes the memory report when it is due and ends the
  // process with the error level, 0. Never returns.
  [[noreturn]] void shutdown();

 private:
  tables::TablesScope tables_;
  TraceOutput trace_;
  bool infoSwitch_ = false;
};

// The meeting point of the process entries (main on POSIX, WinMain on
// Windows, beside this file) and the program: each entry builds the system
// platform and calls runProgram.

// Runs the program on `platform`, which it installs as the current one.
// `commandLine` is the command line as Windows hands it to a GUI program: the
// words after the program's own name, as one text. Normally never returns,
// since the program ends the process itself; the entry returns the result as
// exit code if it does.
int runProgram(platform::Platform& platform, std::string_view commandLine);

// Whether the run that `commandLine` asks for only shows a text (the usage or
// the version) and so must create no file. The entry asks before it makes
// the system platform, which opens the box log: such a run never makes one.
// On POSIX it shows no box and opens no log; on Windows its one box goes to a
// log that exists already.
bool runShowsTextOnly(std::string_view commandLine);

}  // namespace qn::driver
