// The POSIX process entry: the command line as one text, the words after the
// program's name joined by single spaces, handed to the program on the
// system platform.
#include <stdlib.h>

#include <string>

#include "driver/command_line.h"
#include "driver/program.h"
#include "errors/launcher.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/process_start.h"

int main(int argc, char** argv) {
  // Before anything opens a file; a process that cannot be made safe ends
  // at once, having said why on the standard error stream.
  if (!qn::platform::prepareProcess()) return 1;
  // Memory that runs out before the runtime has its own answer ends the run
  // as it would end there.
  qn::platform::endOnNoMemory(qn::errors::kNoMemoryAtStartUp);
  const std::string line = qn::driver::commandLineOf(argc, argv);
  // A run that only shows a text (the usage, the version or a usage error)
  // writes it to a standard stream and shows no box, so it has no box log to
  // open (none is made) and no box mode to speak of.
  if (qn::driver::runShowsTextOnly(line)) {
    ::unsetenv("QN_MSGBOX_LOG");
    ::unsetenv("QN_MSGBOX");
  }
  qn::platform::PosixPlatform platform;
  return qn::driver::runProgram(platform, line);
}

// What std::terminate calls, in place of the C++ runtime's own handler,
// which names the exception in flight and for that brings the runtime's
// demangler, with its tables, into the program. Nothing is left to do but
// end the process. The program's link hands the runtime this function for
// its own.
[[noreturn]] void quietTerminate() asm("__wrap__ZN9__gnu_cxx27__verbose_terminate_handlerEv");
void quietTerminate() {
  ::abort();
}
