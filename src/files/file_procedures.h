// The file procedures that the test driver calls.
#pragma once

#include "core/value.h"

namespace qn::files {

// FILE(name): false when the argument is not a text, else whether the file
// exists. The last-error code is not touched.
core::Value FILE(core::Args args);

// FERASE(name): sets the last error to 3; -1 when the argument is not a
// text, else the result of removing the file (0 or -1) with its code.
core::Value FERASE(core::Args args);

}  // namespace qn::files
