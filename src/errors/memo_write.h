// MEMOWRIT: writes a whole text to a file through the program's file layer.
#pragma once

#include "core/value.h"

namespace qn::files {
class FileLayer;
}

namespace qn::errors {

// MEMOWRIT(file name, text): writes the text followed by one byte 0x1A as
// the whole content of the file, through `layer`. True when the file now holds exactly that
// (an empty text included), false otherwise. False, touching nothing, when
// either argument is not a text.
//
// The bytes go first to a new file beside it, named after it with ".~N"
// appended (N from 0 up to 99, the first name free of any file or link),
// which only replaces the file once it was written and closed whole. So a
// failure (a full disk, no free slot, a failed close) leaves an existing
// file exactly as it was and removes what it made, and a symbolic link of
// the file's name is replaced, never written through. A read-only file is
// not replaced (false). After the rename the file's name must be the very
// file that was written: when another writer of the folder put something
// else at the temporary's name in between, the result is false.
core::Value MEMOWRIT(files::FileLayer& layer, core::Args args);

}  // namespace qn::errors
