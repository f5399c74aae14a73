// What is done to a file through a handle of it, so that the object that was
// judged is the one acted on, never one found again by its name.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/platform.h"

namespace qn::platform::win32 {

// Removes the file or empty folder of `handle` (opened with DELETE access):
// its name goes at once, also while another process holds the file open
// with FILE_SHARE_DELETE, where the system can do that
// (FileDispositionInfoEx with FILE_DISPOSITION_FLAG_POSIX_SEMANTICS), else
// when the last handle of it is closed (FileDispositionInfo). A read-only
// file is not removed. False, with GetLastError, when it cannot go
// (read-only, a folder that is not empty).
bool removeThrough(HANDLE handle);

// The full path of the 8-bit name `to` (relative names from the current
// folder) in the system's own form ("\??\C:\x", "\??\UNC\host\share\x"), as
// a rename takes it. Nothing when it has none.
std::optional<std::wstring> renameTarget(const char* to);

// Renames the file or folder of `handle` (opened with DELETE access) to
// `target` (from renameTarget), replacing a file there when `replacing`:
// also while another process holds that file open with FILE_SHARE_DELETE
// where the system can (FileRenameInfoEx with
// FILE_RENAME_FLAG_POSIX_SEMANTICS), else with FileRenameInfo. False, with
// GetLastError, on failure.
bool renameThrough(HANDLE handle, const std::wstring& target, bool replacing);

// GetFileInformationByHandle: the volume serial number, the file index and
// the number of names of the file of `handle`. False, with GetLastError, on
// failure.
bool identityOf(HANDLE handle, FileIdentity* identity);

}  // namespace qn::platform::win32
