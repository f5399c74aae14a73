/*
 * Lets a procedure raise the quit flag of the installed CoreScope.
 */
#include "core/quit_request.h"

#include "core/core_scope.h"

namespace qn::core {

Value QUIT__(Args) {
  platform::Installed<CoreScope>::get().setQuitRequest(true);
  return Value();
}

}  // namespace qn::core
