// The procedures that query the call trace.
#pragma once

#include "core/value.h"

namespace qn::errors {

class CallTrace;

// PROCNAME(level) and PROCLINE(level) on `trace`, to be called in their own
// frames (see call()). Level 0, also when left out or not a number, is the
// frame of the procedure that asks; level 1 its caller, and so on. Beyond
// the bottom frame, and for a negative level: empty text and 0.
core::Value PROCNAME(const CallTrace& trace, core::Args args);
core::Value PROCLINE(const CallTrace& trace, core::Args args);

}  // namespace qn::errors
