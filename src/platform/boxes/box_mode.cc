/*
 * Reads the box mode from a setting and words the notice for a value that selects none.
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

std::string boxModeNotice(std::optional<std::string_view> value) {
  // An empty value and "auto" also give kAuto, so they are ruled out before that mode can mark a
  // value as unknown.
  if (!value || value->empty() || equalsIgnoringCase(*value, "auto") ||
      boxModeFromSetting(value) != BoxMode::kAuto)
    return {};
  return "QN_MSGBOX: \"" + std::string(*value) + "\" is not one of auto, ok and none; auto is used";
}

}  // namespace qn::platform
