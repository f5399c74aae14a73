// The error layer's part of the runtime: the files scope below it, the
// exhaustion exit, the allocator's locator, the error hook, the call trace
// and the shutdown path.
#pragma once

#include "errors/launcher.h"
#include "files/file_layer.h"
#include "files/files_scope.h"
#include "platform/platform.h"

namespace qn::errors {

class ErrorScope {
 public:
  // Sets up the files scope on `platform`; then running out of memory ends
  // the program with 9009 (installExhaustionExit), every block remembers the
  // call trace's innermost frame (installTraceLocator), the hook slot and the
  // call trace are empty and `shutdownPath` is the launcher's shutdown path
  // (null: none, see setShutdownPath).
  ErrorScope(platform::Platform& platform, ShutdownPath shutdownPath);
  // Releases, takes the shutdown path, the locator and the exhaustion exit
  // back; then the files scope ends.
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

  files::FileLayer& fileLayer() { return files_.layer(); }

  // Empties the hook slot (from here on an error ends the program with
  // 9002) and the call trace, then releases the files scope. Doing it again
  // changes nothing.
  void release();

 private:
  files::FilesScope files_;
};

}  // namespace qn::errors
