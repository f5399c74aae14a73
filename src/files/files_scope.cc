#include "files/files_scope.h"

#include "files/diagnostics.h"

namespace qn::files {

FilesScope::FilesScope(platform::Platform& platform) : core_(platform) {
  installFileLayer(&layer_);
  setDiagnosticHandle(2);
}

FilesScope::~FilesScope() {
  release();
  setDiagnosticHandle(2);
  installFileLayer(nullptr);
}

}  // namespace qn::files
