#include "files/diagnostics.h"

#include <algorithm>
#include <cstdint>

#include "files/files_scope.h"

namespace qn::files {
Handle diagnosticHandle() {
  return platform::Installed<FilesScope>::get().diagnosticHandle();
}

void setDiagnosticHandle(Handle handle) {
  platform::Installed<FilesScope>::get().setDiagnosticHandle(handle);
}

void writeDiagnostic(std::string_view text) {
  FilesScope& files = platform::Installed<FilesScope>::get();
  FileLayer& layer = files.layer();
  // Diagnostics leave the program's last-error code as it was.
  const std::uint16_t kept = layer.lastError();
  while (!text.empty()) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), std::uint32_t{0x7FFFFFFF}));
    const std::uint32_t done = layer.writeLong(files.diagnosticHandle(), text.data(), count);
    if (done == kLongFailure || done == 0) break;
    text.remove_prefix(std::min<std::size_t>(done, text.size()));
  }
  layer.setLastError(kept);
}

}  // namespace qn::files
