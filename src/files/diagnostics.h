// The diagnostic output: the standard error stream of the program, reached
// through the file layer. Lines are separated with CR LF.
#pragma once

#include <string_view>

#include "files/files_scope.h"

namespace qn::files {

inline constexpr std::string_view kCrLf = "\r\n";

// Writes `text` to the diagnostic handle of `files` through its file layer;
// failures are ignored and the layer's last-error code is left as it was.
void writeDiagnostic(FilesScope& files, std::string_view text);

}  // namespace qn::files
