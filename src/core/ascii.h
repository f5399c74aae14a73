// ASCII letter case for every layer: the platform's rule (platform/ascii.h),
// which the platform's own reading of settings uses too, under core's name.
#pragma once

#include "platform/ascii.h"

namespace qn::core {

using platform::equalsIgnoringCase;
using platform::startsWithIgnoringCase;
using platform::upperAscii;

}  // namespace qn::core
