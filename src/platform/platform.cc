/*
 * Supplies the numeric fallback text, so kNotLocked reads "error 158" on POSIX.
 */
#include "platform/platform.h"

QN_DEFINE_INSTALLED(qn::platform::Platform);

namespace qn::platform {

std::string Platform::errorText(std::uint32_t error) {
  return "error " + std::to_string(error);
}

}  // namespace qn::platform
