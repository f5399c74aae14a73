// Test support: the layers up to the error layer as a test builds them, in
// start-up order. The system platform under a recording FaultPlatform,
// installed; a fresh temporary directory that is also the current
// directory, made first and removed last, so that the files of the test are
// closed before it goes; the core, the file layer over the FaultPlatform and
// the error layer. The stacks of the layers above are built on this one.
// Below it, the installed scopes' parts for the test code that is not handed
// a scope (hooks, helpers).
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
  platform::PlatformScope installedPlatform{fault};
  core::CoreScope core;
  files::FilesScope files{fault};
  ErrorScope errors;
};

}  // namespace qn::errors::testing

namespace qn::core {
inline MemoryCounts memoryCounts() {
  return platform::Installed<CoreScope>::get().allocator().counts;
}
inline bool quitRequested() {
  return platform::Installed<CoreScope>::get().quitRequested();
}
inline void setQuitRequest(bool on) {
  platform::Installed<CoreScope>::get().setQuitRequest(on);
}
}  // namespace qn::core

namespace qn::errors {
inline ErrorScope& installedErrors() {
  return platform::Installed<ErrorScope>::get();
}
inline CallTrace& callTrace() {
  return installedErrors().callTrace();
}
}  // namespace qn::errors
