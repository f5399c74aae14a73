#include "core/quit_request.h"

namespace qn::core {
namespace {
bool g_quit = false;
}

bool quitRequested() {
  return g_quit;
}
void setQuitRequest(bool on) {
  g_quit = on;
}

Value QUIT__(Args) {
  g_quit = true;
  return Value();
}

}  // namespace qn::core
