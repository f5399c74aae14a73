/*
 * Raises the quit flag on the given CoreScope and ignores its arguments.
 */
#include "core/quit_request.h"

#include "core/core_scope.h"

namespace qn::core {

Value QUIT__(CoreScope& core, Args) {
  core.setQuitRequest(true);
  return Value();
}

}  // namespace qn::core
