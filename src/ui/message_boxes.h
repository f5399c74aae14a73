// The two message boxes through which the program speaks to its user.
//
// Each takes up to two values of any kind, the text and then the title. A
// text value is shown as it is, any other value through ValtoChar. With no
// argument the text is empty; the title is used only when exactly two
// arguments are given, otherwise the box has its default title. Texts end at
// their first NUL. The box is owned by the thread's active window (normally
// none), blocks until the user closes it, and its answer (failure included)
// is discarded: both return nothing. Each is shown through `os`.
#pragma once

#include "core/value.h"

namespace qn::platform {
class Platform;
}

namespace qn::ui {

// The information box: default title "Information", OK button and
// information icon (style 0x40).
core::Value MSGINFO(platform::Platform& os, core::Args args);

// The stop box: default title "Stop", OK button and stop icon (style 0x10).
core::Value MSGSTOP(platform::Platform& os, core::Args args);

}  // namespace qn::ui
