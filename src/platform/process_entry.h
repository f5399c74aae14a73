// The meeting point of the process entry and the program.
//
// The platform owns the process entry (main on POSIX, WinMain on Windows): it
// builds the system platform and calls runProgram, which the program defines.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qn::platform {

// Runs the program on `platform`, which it installs as the current one.
// `commandLine` is the command line as Windows hands it to a GUI program: the
// words after the program's own name, as one text. Normally never returns,
// since the program ends the process itself; the entry returns the result as
// exit code if it does.
int runProgram(Platform& platform, std::string_view commandLine);

// Whether the run that `commandLine` asks for only shows a text (the usage or
// the version) and so must create no file. The entry asks before it makes
// the system platform, which opens the box log: such a run never makes one.
// On POSIX it shows no box and opens no log; on Windows its one box goes to a
// log that exists already.
bool runShowsTextOnly(std::string_view commandLine);

}  // namespace qn::platform
