#include "platform/platform.h"

namespace qn::platform {
namespace {
Platform* g_current = nullptr;
}

Platform& current() {
  return *g_current;
}
void setCurrent(Platform* platform) {
  g_current = platform;
}

}  // namespace qn::platform
