// The system platform of this build: the one that the process entry makes,
// named the same on every system, for tests that need the real thing under a
// FaultPlatform.
#pragma once

#if defined(_WIN32)
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

namespace qn::platform {

#if defined(_WIN32)
using SystemPlatform = Win32Platform;
#else
using SystemPlatform = PosixPlatform;
#endif

// Whether that platform is the Windows one, for the tests of the few answers
// in which the two systems differ by choice.
#if defined(_WIN32)
inline constexpr bool kSystemIsWindows = true;
#else
inline constexpr bool kSystemIsWindows = false;
#endif

}  // namespace qn::platform
