// MEMOWRIT: writes a whole text to a file through the program's file layer.
#pragma once

#include "core/value.h"

namespace qn::errors {

// MEMOWRIT(file name, text): creates the file (or empties an existing one),
// writes the text followed by one byte 0x1A, and closes it. True when every
// byte of the text was written (an empty text included), false when the file
// could not be created or the text not wholly written. False, touching
// nothing, when either argument is not a text.
core::Value MEMOWRIT(core::Args args);

}  // namespace qn::errors
