// The procedures that query the call trace, and the allocator's hook that
// reads it. Neither can be handed the trace, so both reach the installed
// ErrorScope's.
#pragma once

#include "core/core_scope.h"
#include "core/value.h"

namespace qn::errors {

// PROCNAME(level) and PROCLINE(level), to be called in their own frames (see
// call()). Level 0, also when left out or not a number, is the frame of the
// procedure that asks; level 1 its caller, and so on. Beyond the bottom
// frame, and for a negative level: empty text and 0.
core::Value PROCNAME(core::Args args);
core::Value PROCLINE(core::Args args);

// Hands the allocator of `core` (AllocatorState::locator) a locator that
// reports the name and line of the innermost frame of the installed trace,
// so that every block remembers where it was allocated.
void installTraceLocator(core::CoreScope& core);

}  // namespace qn::errors
