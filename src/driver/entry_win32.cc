// The Windows process entry: a GUI-subsystem program, so the entry is WinMain
// and no console is ever made. lpCmdLine is the command line as Windows hands
// it to such a program, the program's own name already removed; it goes to
// the program unchanged, on the system platform.
#include <windows.h>

#include <string_view>

#include "driver/program.h"
#include "errors/launcher.h"
#include "platform/win32/start_up.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  using namespace qn::platform;
  // Memory that runs out before the runtime has its own answer ends the run
  // as it would end there.
  endOnNoMemory(qn::errors::kNoMemoryAtStartUp);
  const std::string_view line = commandLine != nullptr ? commandLine : "";
  // A run that only shows a text (the usage, the version or a usage error)
  // makes no file, not even the box log; its one box goes to a log that
  // exists already.
  Win32Platform platform(qn::driver::runShowsTextOnly(line) ? BoxLogOpening::kExistingOnly
                                                            : BoxLogOpening::kCreate);
  return qn::driver::runProgram(platform, line);
}
