// The runtime of the program: the state of every layer, set up in start-up
// order and given back in reverse, and the one shutdown path that every
// ending goes through.
#pragma once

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

}  // namespace qn::driver
