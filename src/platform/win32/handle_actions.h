// What is done to a file through a handle of it, so that the object that was
// judged is the one acted on, never one found again by its name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace qn::platform::win32 {

// Marks the file of `handle` (opened with DELETE access) to go when its last
// handle is closed. False, with GetLastError, when it cannot go (read-only,
// a directory that is not empty).
bool deleteOnClose(HANDLE handle);

// Whether two handles hold the same file: the same volume and file index.
bool sameFile(HANDLE a, HANDLE b);

// The FILE_RENAME_INFO record, as bytes, that renames a file to `to` (an
// 8-bit name, relative names from the current directory), replacing a file
// there when `replacing`. Nothing when the name has no full path.
std::optional<std::vector<std::uint8_t>> renameRecord(const char* to, bool replacing);

}  // namespace qn::platform::win32
