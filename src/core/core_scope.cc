#include "core/core_scope.h"

#include "core/procedure_table.h"
#include "core/quit_request.h"

namespace qn::core {

CoreScope::CoreScope(platform::Platform& platform) : platform_(platform) {
  setQuitRequest(false);
  procedures().clear();
}

CoreScope::~CoreScope() {
  release();
}

void CoreScope::release() {
  procedures().clear();
  setQuitRequest(false);
}

}  // namespace qn::core
