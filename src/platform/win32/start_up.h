// What the Windows process entry sets up before the platform is made.
#pragma once

#include <string_view>

namespace qn::platform {

// Until the runtime sets its own answer, an allocation that the C++ library
// cannot make ends the process at once with `message` on the standard error
// stream (where there is one) and exit code 1, taking no memory to say it
// (std::set_new_handler), rather than throwing where nothing catches.
// `message` must last as long as the process.
void endOnNoMemory(std::string_view message);

}  // namespace qn::platform
