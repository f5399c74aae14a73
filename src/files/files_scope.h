// The file layer's state: the slot table and the handle that diagnostics go
// to, owned by the scope.
#pragma once

#include "files/file_layer.h"
#include "platform/platform.h"

namespace qn::files {

class FilesScope {
 public:
  // Sets up the slot table on `platform` (see FileLayer), with diagnostics
  // going to handle 2. At its end the layer closes the files still open in
  // it.
  explicit FilesScope(platform::Platform& platform) : layer_(platform) {}
  FilesScope(const FilesScope&) = delete;
  FilesScope& operator=(const FilesScope&) = delete;

  FileLayer& layer() { return layer_; }

  // The handle that diagnostics go to: 2 at start, or what the STDERR switch
  // selects.
  Handle diagnosticHandle() const { return diagnosticHandle_; }
  void setDiagnosticHandle(Handle handle) { diagnosticHandle_ = handle; }

 private:
  FileLayer layer_;
  Handle diagnosticHandle_ = 2;
};

}  // namespace qn::files
