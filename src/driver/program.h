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

}  // namespace qn::driver
