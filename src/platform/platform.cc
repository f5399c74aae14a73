#include "platform/platform.h"

#include <cstdlib>

namespace qn::platform {
namespace {
Platform* g_current = nullptr;
}

Platform& current() {
  if (g_current == nullptr) std::abort();
  return *g_current;
}

PlatformScope::PlatformScope(Platform& platform) : previous_(g_current) {
  g_current = &platform;
}

PlatformScope::~PlatformScope() {
  g_current = previous_;
}

}  // namespace qn::platform
