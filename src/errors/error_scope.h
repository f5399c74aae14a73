// The error layer's state: the hook slot, the launches in progress, the
// shutdown path and the call trace, with the core, the file layer and the
// platform the launcher works through. The code of the layer, and the hook,
// are handed the scope; the installed pointer serves only the answer to
// memory running out (memoryExhausted), which no caller can hand it.
#pragma once

#include <optional>

#include "core/core_scope.h"
#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "files/files_scope.h"
#include "platform/installed.h"
#include "platform/platform.h"

namespace qn::errors {

class ErrorScope {
 public:
  // The hook slot and the call trace are empty and `shutdownPath` is the
  // launcher's shutdown path (null: none, in which case the launcher ends
  // the process with exit code 0 in its place). Raised errors set and read
  // the quit request of `core`, the unrecoverable-error message goes to the
  // diagnostics of `files` and the process ends through `platform`; all
  // three must outlive the scope. Running out of memory in `core` ends the
  // program with 9009 (installExhaustionExit), and every block remembers
  // the call trace's innermost frame, which the trace keeps as the
  // allocator's current location.
  ErrorScope(core::CoreScope& core, files::FilesScope& files, platform::Platform& platform,
             ShutdownPath shutdownPath);
  // Takes the current location and the exhaustion exit back.
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

  CallTrace& callTrace() { return trace_; }
  core::CoreScope& core() { return core_; }
  files::FilesScope& files() { return files_; }
  platform::Platform& platform() { return platform_; }

  // The launcher's state (launcher.cc).
  std::optional<Hook>& hook() { return hook_; }
  ShutdownPath& shutdownPath() { return shutdownPath_; }
  // The number of hook calls in progress (0 at rest, at most 8). A hook call
  // that unwinds the stack is no longer counted.
  int& launchDepth() { return launchDepth_; }

  // The scope's parts of shutdown, which the runtime calls in shutdown's
  // order. Empties the hook slot: from here on an error ends the program
  // with 9002.
  void releaseHook() { hook_.reset(); }
  // Empties the call trace and releases its memory.
  void releaseCallTrace() { trace_.clear(); }

 private:
  core::CoreScope& core_;
  files::FilesScope& files_;
  platform::Platform& platform_;
  std::optional<Hook> hook_;
  ShutdownPath shutdownPath_;
  int launchDepth_ = 0;
  CallTrace trace_{&core_.allocator().current};
  platform::Installed<ErrorScope> installed_{*this};
};

}  // namespace qn::errors

QN_DECLARE_INSTALLED(qn::errors::ErrorScope);
