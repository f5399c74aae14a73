#include "errors/error_scope.h"

#include <new>

#include "core/allocator.h"

QN_DEFINE_INSTALLED(qn::errors::ErrorScope);

namespace qn::errors {

ErrorScope::ErrorScope(ShutdownPath shutdownPath) : shutdownPath_(shutdownPath) {
  installExhaustionExit();
  installTraceLocator();
}

ErrorScope::~ErrorScope() {
  core::setLocator(nullptr);
  core::setExhaustionHandler(nullptr);
  std::set_new_handler(nullptr);
}

}  // namespace qn::errors
