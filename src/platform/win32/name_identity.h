// Whether an open handle is the very object that a name names, or what a link
// of that name leads to.
//
// Windows shows a symbolic link as a reparse point, and a handle opened with
// FILE_FLAG_OPEN_REPARSE_POINT is the link itself. Wine shows a Unix link as
// the file it leads to (no reparse point for a link to a file) and opens the
// target whatever the flags say. What both report alike is the final path of
// the object a handle holds: the place of the link itself for a handle of the
// link, the target's place for a handle opened through it. So a handle is the
// named object when its final path is the name's own place: the final path of
// the folder the name is in, followed by the name's last part. The folders on
// the way may be links; only the last part is judged.
#pragma once

#include <windows.h>

namespace qn::platform::win32 {

// True when `handle`, opened from `name`, is the object that `name` itself
// names. False when it is what a link of that name leads to, and also when
// the question cannot be answered (the final path of the handle or of the
// folder cannot be had): a caller that is told false does not act.
bool namesItself(HANDLE handle, const char* name);

// True when `name` is in the device namespace ("\\.\PIPE\x", "NUL", "COM1"),
// where nothing is a link and no final path is told.
bool isDeviceName(const char* name);

}  // namespace qn::platform::win32
