// The file layer's part of the runtime: the core scope below it, the
// program-wide file layer and the diagnostic handle.
#pragma once

#include "core/core_scope.h"
#include "files/file_layer.h"
#include "platform/platform.h"

namespace qn::files {

class FilesScope {
 public:
  // Sets up the core scope on `platform`, then the file layer's slot table
  // (see FileLayer), which it installs as the program-wide layer, with
  // diagnostics going to handle 2.
  explicit FilesScope(platform::Platform& platform);
  // Releases, sends diagnostics to handle 2 again and removes the layer,
  // which closes the files still open in it; then the core scope ends.
  ~FilesScope();
  FilesScope(const FilesScope&) = delete;
  FilesScope& operator=(const FilesScope&) = delete;

  FileLayer& layer() { return layer_; }

  // The file layer keeps its files open until the scope ends; releases the
  // core scope.
  void release() { core_.release(); }

 private:
  core::CoreScope core_;
  FileLayer layer_;
};

}  // namespace qn::files
