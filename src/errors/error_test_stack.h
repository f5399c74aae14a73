// Test support: the layers up to the error layer as a test builds them, in
// start-up order. The system platform under a recording FaultPlatform; a
// fresh temporary directory that is also the current directory, made first
// and removed last, so that the files of the test are closed before it goes;
// the core, the file layer over the FaultPlatform and the error layer, each
// handed what it works with. The stacks of the layers above are built on
// this one.
#pragma once

#include "core/core_scope.h"
#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "files/files_scope.h"
#include "platform/platform.h"
#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"
#include "testing/temp_dir.h"

namespace qn::errors::testing {

struct ErrorTestStack {
  // The error layer with `shutdownPath` (null: none).
  explicit ErrorTestStack(ShutdownPath shutdownPath = nullptr)
      : errors(core, files, fault, shutdownPath) {}

  test_support::TempDir dir;
  platform::SystemPlatform system;
  platform::FaultPlatform fault{system};
  core::CoreScope core;
  files::FilesScope files{fault};
  ErrorScope errors;

  core::MemoryCounts memoryCounts() { return core.allocator().counts; }
};

}  // namespace qn::errors::testing
