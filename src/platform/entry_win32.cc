// The Windows process entry: a GUI-subsystem program, so the entry is WinMain
// and no console is ever made. lpCmdLine is the command line as Windows hands
// it to such a program, the program's own name already removed; it goes to
// the program unchanged, on the system platform.
#include <windows.h>

#include "platform/process_entry.h"
#include "platform/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  qn::platform::Win32Platform platform;
  return qn::platform::runProgram(platform, commandLine != nullptr ? commandLine : "");
}
