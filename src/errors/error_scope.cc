/*
 * Connects the allocator's current location and the answer to exhausted memory with the error
 * layer for the scope's lifetime.
 */
#include "errors/error_scope.h"

#include <new>

QN_DEFINE_INSTALLED(qn::errors::ErrorScope);

namespace qn::errors {

ErrorScope::ErrorScope(core::CoreScope& core, files::FilesScope& files,
                       platform::Platform& platform, ShutdownPath shutdownPath)
    : core_(core), files_(files), platform_(platform), shutdownPath_(shutdownPath) {
  installExhaustionExit(core_);
}

ErrorScope::~ErrorScope() {
  core_.allocator().current = core::Location{};
  core_.allocator().exhausted = nullptr;
  // The handler belongs to the whole process and must not outlast the scope.
  std::set_new_handler(nullptr);
}

}  // namespace qn::errors
