/*
 * Writes text to the diagnostic handle piece by piece until it is all out or a write gets nowhere.
 */
#include "files/diagnostics.h"

#include <algorithm>
#include <cstdint>

namespace qn::files {

void writeDiagnostic(FilesScope& files, std::string_view text) {
  FileLayer& layer = files.layer();
  // Diagnostics leave the program's last-error code as it was.
  const std::uint16_t kept = layer.lastError();
  // An empty text must not reach writeLong, where a count of 0 sets the file's length.
  while (!text.empty()) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), std::uint32_t{0x7FFFFFFF}));
    const std::uint32_t done = layer.writeLong(files.diagnosticHandle(), text.data(), count);
    // After a 0 nothing would be removed from the text, and the loop would not end.
    if (done == kLongFailure || done == 0) break;
    text.remove_prefix(std::min<std::size_t>(done, text.size()));
  }
  layer.setLastError(kept);
}

}  // namespace qn::files
