// A message of the program to its user on the standard error stream of the
// process itself, past the file layer: it takes no slot and leaves the
// layer's last-error code as it was, so that it can be said while a setting
// is being opened, or before any layer is set up.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qn::driver {

// Writes all of `text` to the standard stream `stream`, in as few writes as
// the system takes. False when the stream is missing or refuses a write, and
// then the rest is lost.
bool writeStandardStream(platform::Platform& platform, platform::StdStream stream,
                         std::string_view text);

// Writes `message`, a line for a person, and the system's line end
// (platform::kMessageLineEnd) on the standard error stream, as
// writeStandardStream does. What cannot be written is lost.
void tellOnStandardError(platform::Platform& platform, std::string_view message);

}  // namespace qn::driver
