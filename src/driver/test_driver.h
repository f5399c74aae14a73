// The test driver MAIN: creates the 255 tables A1.dbf to A255.dbf, then
// opens them one after the other, each in a new work area, showing the
// number opened so far after each open. It does no error handling of its
// own: the first failure is raised and ends the program through the error
// hook. It must run in a frame named "MAIN".
#pragma once

#include "core/value.h"

namespace qn::driver {

inline constexpr int kTableCount = 255;

// The arguments (the command-line words) are ignored.
void MAIN(core::Args args);

}  // namespace qn::driver
