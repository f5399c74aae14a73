// The file procedures that the test driver calls.
#pragma once

#include "core/value.h"

namespace qn::files {

class FileLayer;

// FILE(name): false when the argument is not a text, else whether the file
// exists, as `layer` finds it. The last-error code is not touched.
core::Value FILE(FileLayer& layer, core::Args args);

// FERASE(name): sets the last error of `layer` to 3; -1 when the argument is
// not a text, else the result of removing the file (0 or -1) with its code.
core::Value FERASE(FileLayer& layer, core::Args args);

}  // namespace qn::files
