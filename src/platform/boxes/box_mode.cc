#include "platform/boxes/box_mode.h"

#include <cstddef>

namespace qn::platform {
namespace {

// Compares ASCII letters without regard to case; other bytes as they are.
bool equalIgnoringCase(std::string_view value, std::string_view lowerName) {
  if (value.size() != lowerName.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != lowerName[i]) return false;
  }
  return true;
}

}  // namespace

BoxMode boxModeFromSetting(std::optional<std::string_view> value) {
  if (!value) return BoxMode::kAuto;
  if (equalIgnoringCase(*value, "ok")) return BoxMode::kOk;
  if (equalIgnoringCase(*value, "none")) return BoxMode::kNone;
  return BoxMode::kAuto;
}

}  // namespace qn::platform
