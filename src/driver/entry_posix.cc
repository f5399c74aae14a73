// The POSIX process entry: the command line as one text, the words after the
// program's name joined by single spaces, handed to the program on the
// system platform.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <exception>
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
// demangler, with its tables, into the program. It says on the standard
// error stream that the program was terminated, with the message of the
// exception in flight when it is a standard one, and ends the process as
// the runtime's handler does. The line goes out through the descriptor
// itself, whatever state the program left its streams in. The program's
// link hands the runtime this function for its own.
namespace {
void sayOnStandardError(const char* text) {
  // The process ends either way: a short or failed write is left as it is.
  const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(written);
}
}  // namespace

[[noreturn]] void terminateWithMessage() asm("__wrap__ZN9__gnu_cxx27__verbose_terminate_handlerEv");
void terminateWithMessage() {
  sayOnStandardError("tablecount: terminated");
  if (const std::exception_ptr inFlight = std::current_exception()) {
    try {
      std::rethrow_exception(inFlight);
    } catch (const std::exception& e) {
      sayOnStandardError(": ");
      sayOnStandardError(e.what());
    } catch (...) {
      // Not a standard exception: it has no message to show.
    }
  }
  sayOnStandardError("\n");
  ::abort();
}
