// How message boxes are shown, as the environment setting QN_MSGBOX selects
// it on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn::platform {

enum class BoxMode {
  kAuto,  // the system's own box (on POSIX: the desktop, else the terminal)
  kOk,    // every box is closed at once, as if OK had been pressed
  kNone,  // no box can be shown
};

// The mode a value of QN_MSGBOX selects: "ok" or "none", in any letter case;
// "auto", any other value, or no value at all select kAuto.
BoxMode boxModeFromSetting(std::optional<std::string_view> value);

// What the platform says once on the standard error stream, at its start,
// about a value of QN_MSGBOX that is set but none of "auto", "ok" and "none"
// (in any letter case): the value and the mode used instead, without a line
// end. Empty for those values, an empty value and no value at all.
std::string boxModeNotice(std::optional<std::string_view> value);

}  // namespace qn::platform
