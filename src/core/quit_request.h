// The quit request, a flag of the CoreScope (quitRequested, setQuitRequest).
// Setting it asks every running procedure to stop after its current step;
// the error launcher, finding it set after the error hook has run, enters
// shutdown instead of returning.
#pragma once

#include "core/value.h"

namespace qn::core {

class CoreScope;

// __QUIT: sets the quit request of `core` and returns at once; it does not
// end the program by itself. Gives nothing.
Value QUIT__(CoreScope& core, Args args);

}  // namespace qn::core
