#include "files/diagnostics.h"

#include <algorithm>
#include <cstdint>

namespace qn::files {
namespace {

Handle g_diagnosticHandle = 2;

}  // namespace

Handle diagnosticHandle() {
  return g_diagnosticHandle;
}

void setDiagnosticHandle(Handle handle) {
  g_diagnosticHandle = handle;
}

void writeDiagnostic(std::string_view text) {
  if (!fileLayerInstalled()) return;
  FileLayer& layer = fileLayer();
  // Diagnostics leave the program's last-error code as it was.
  const std::uint16_t kept = layer.lastError();
  while (!text.empty()) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), std::uint32_t{0x7FFFFFFF}));
    const std::uint32_t done = layer.writeLong(g_diagnosticHandle, text.data(), count);
    if (done == kLongFailure || done == 0) break;
    text.remove_prefix(std::min<std::size_t>(done, text.size()));
  }
  layer.setLastError(kept);
}

}  // namespace qn::files
