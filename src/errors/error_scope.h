// The error layer's state: the hook slot, the launches in progress, the
// shutdown path and the call trace, owned by the scope and installed for the
// code that is not handed it.
#pragma once

#include <optional>

#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "platform/installed.h"

namespace qn::errors {

class ErrorScope {
 public:
  // The hook slot and the call trace are empty and `shutdownPath` is the
  // launcher's shutdown path (null: none, see setShutdownPath). Running out
  // of memory ends the program with 9009 (installExhaustionExit), and every
  // block remembers the call trace's innermost frame (installTraceLocator).
  explicit ErrorScope(ShutdownPath shutdownPath);
  // Takes the locator and the exhaustion exit back.
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

  CallTrace& callTrace() { return trace_; }

  // The launcher's state (launcher.cc).
  std::optional<Hook>& hook() { return hook_; }
  ShutdownPath& shutdownPath() { return shutdownPath_; }
  int& launchDepth() { return launchDepth_; }

  // The scope's parts of shutdown, which the runtime calls in shutdown's
  // order. Empties the hook slot: from here on an error ends the program
  // with 9002.
  void releaseHook() { hook_.reset(); }
  // Empties the call trace and releases its memory.
  void releaseCallTrace() { trace_.clear(); }

 private:
  std::optional<Hook> hook_;
  ShutdownPath shutdownPath_;
  int launchDepth_ = 0;
  CallTrace trace_;
  platform::Installed<ErrorScope> installed_{*this};
};

}  // namespace qn::errors

QN_DECLARE_INSTALLED(qn::errors::ErrorScope);
