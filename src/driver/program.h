// Start-up, the quit request and shutdown of the program.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace qn::driver {

// The program's error level: the exit code that shutdown ends the process
// with. Nothing in this program changes it from 0.
std::uint8_t errorLevel();

// Shutdown: clears the quit request, closes all work areas, removes the
// error hook, releases the registries, the settings and the call trace,
// writes the memory report when it is due and ends the process with the
// error level. Never returns.
[[noreturn]] void shutdown();

// Shutdown's steps 3 to 8: closes all work areas, forgets the drivers,
// removes the error hook, releases the registries, the settings and the call
// trace. An error raised by a close is reported, and when its handler asks
// to end the program the steps go on with the next area. Also what a test
// calls after a run that ended without shutdown.
void releaseRunState();

}  // namespace qn::driver
