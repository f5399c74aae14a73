// The diagnostic output: the standard error stream of the program, reached
// through the file layer. Lines are separated with CR LF.
#pragma once

#include <string_view>

#include "files/file_layer.h"

namespace qn::files {

inline constexpr std::string_view kCrLf = "\r\n";

// The installed FilesScope's diagnostic handle (see there).
Handle diagnosticHandle();
void setDiagnosticHandle(Handle handle);

// Writes `text` to the diagnostic handle through the installed FilesScope's
// file layer; failures are ignored and the layer's last-error code is left as it
// was. A diagnostic written before the file layer's start-up is a fault of the
// program: the process ends (std::abort), as for any layer used before its
// start-up.
void writeDiagnostic(std::string_view text);

}  // namespace qn::files
