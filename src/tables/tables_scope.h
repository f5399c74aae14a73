// The table layer's part of the runtime: the error scope below it, the
// settings, the work areas, the drivers and the alias names.
#pragma once

#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "files/file_layer.h"
#include "platform/platform.h"

namespace qn::tables {

class TablesScope {
 public:
  // Sets up the error scope (see ErrorScope) and gives every setting its
  // default. The drivers are registered by the start-up step that needs them
  // (addProcedures, then registerStartupDrivers once the error hook is in).
  TablesScope(platform::Platform& platform, errors::ShutdownPath shutdownPath);
  // Releases; then the error scope ends.
  ~TablesScope();
  TablesScope(const TablesScope&) = delete;
  TablesScope& operator=(const TablesScope&) = delete;

  files::FileLayer& fileLayer() { return errors_.fileLayer(); }

  // Shutdown's release, while the error hook is still in: closes every work
  // area and forgets the drivers, each step through runShutdownStep (a close
  // cut short leaves the areas after it listed, and the next round closes
  // them), then forgets the alias names and restores the settings; then
  // releases the error scope. Doing it again changes nothing.
  void release();

 private:
  errors::ErrorScope errors_;
};

}  // namespace qn::tables
