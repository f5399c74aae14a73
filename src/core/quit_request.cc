#include "core/quit_request.h"

#include "core/core_scope.h"

namespace qn::core {

bool quitRequested() {
  return platform::Installed<CoreScope>::get().quitRequested();
}

void setQuitRequest(bool on) {
  platform::Installed<CoreScope>::get().setQuitRequest(on);
}

Value QUIT__(Args) {
  setQuitRequest(true);
  return Value();
}

}  // namespace qn::core
