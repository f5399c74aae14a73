// Desktop message boxes through GTK 3.
//
// Built only when GTK 3 is found at build time (QN_HAVE_GTK). GTK is started
// lazily, at the first box, and only when DISPLAY or WAYLAND_DISPLAY names a
// display; it allocates with malloc, so it never touches the program's
// counted memory, and its messages are dropped so that it writes nothing on
// the standard streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/boxes/posix_boxes.h"

namespace qn::platform {

// GTK started, when a display is named and GTK can open it (the library
// stays loaded to the end of the process): the library's functions and the
// descriptors kept for GTK. Null when GTK cannot be started.
std::unique_ptr<GtkDesktop, void (*)(GtkDesktop*)> startGtkDesktop();

// Shows a modal message dialog with no parent: `title` as the window's title
// (line breaks in it as blanks), `text` with each CR, CR LF or LF as a line
// break, the information icon for kMbIconInformation and the error icon for
// kMbIconHand (no icon for other styles), and one OK button. Bytes 0x80 to
// 0xFF of the texts show as the characters U+0080 to U+00FF. Returns 1 when
// the box was closed (OK, Enter, Escape or the window's close button), 0 when
// `wake` (a descriptor, -1 for none) became readable first and ended it, and
// only once the dialog is destroyed and its events handled.
int showGtkBox(GtkDesktop& desktop, std::string_view text, std::string_view title,
               std::uint32_t style, int wake = -1);

}  // namespace qn::platform
