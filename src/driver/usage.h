// The usage text, shown instead of a run when the first word asks for it.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qn::driver {

// Whether the first word of `commandLine` (the words after the program's
// name, separated by spaces) is one of the help words "--help", "-h" and
// "/?", exactly as written. Looks at nothing else.
bool asksForUsage(std::string_view commandLine);

// The usage: what a run does in the current folder, the switches and the
// settings. Lines end with LF.
std::string_view usageText();

// Shows the usage where the user sees it: written to the standard output on
// a platform with a console, otherwise shown in one information box titled
// "tablecount" (which the box log records like any other box), on the
// current platform. Opens no file, allocates nothing. Returns false when the
// text could not be written or the box not shown.
bool showUsage();

}  // namespace qn::driver
