/*
 * Compares the whole setting with the two known words, so "ok " or "okay" falls through to kAuto.
 */
#include "platform/boxes/box_mode.h"

#include "platform/ascii.h"

namespace qn::platform {

BoxMode boxModeFromSetting(std::optional<std::string_view> value) {
  if (!value) return BoxMode::kAuto;
  if (equalsIgnoringCase(*value, "ok")) return BoxMode::kOk;
  if (equalsIgnoringCase(*value, "none")) return BoxMode::kNone;
  return BoxMode::kAuto;
}

}  // namespace qn::platform
