#include "errors/error_scope.h"

#include <new>

#include "core/allocator.h"
#include "errors/call_trace.h"

namespace qn::errors {

ErrorScope::ErrorScope(platform::Platform& platform, ShutdownPath shutdownPath) : files_(platform) {
  installExhaustionExit();
  installTraceLocator();
  clearErrorHook();
  callTrace().clear();
  setShutdownPath(shutdownPath);
}

ErrorScope::~ErrorScope() {
  release();
  setShutdownPath(nullptr);
  core::setLocator(nullptr);
  core::setExhaustionHandler(nullptr);
  std::set_new_handler(nullptr);
}

void ErrorScope::release() {
  clearErrorHook();
  callTrace().clear();
  files_.release();
}

}  // namespace qn::errors
