/*
 * Gives platforms without their own wording a numbered fallback: 5 becomes "error 5".
 */
#include "platform/platform.h"

namespace qn::platform {

std::string Platform::errorText(std::uint32_t error) {
  return "error " + std::to_string(error);
}

}  // namespace qn::platform
