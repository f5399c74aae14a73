// A message of the program to its user on the standard error stream of the
// process itself, past the file layer: it takes no slot and leaves the
// layer's last-error code as it was, so that it can be said while a setting
// is being opened, or before any layer is set up.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qn::driver {

// Writes `message` and CR LF, the line end of the program's diagnostics, as
// one write (more only when the system takes it in parts). What cannot be
// written is lost.
void tellOnStandardError(platform::Platform& platform, std::string_view message);

}  // namespace qn::driver
