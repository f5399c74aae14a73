// A message box that could not be shown, as text on the standard error
// stream: a run with nowhere to show its boxes (no desktop, no terminal, or
// QN_MSGBOX=none) still says what it counted and why it stopped.
#pragma once

#include <string>
#include <string_view>

namespace qn::platform {

// The box as lines ending with the system's line end (kMessageLineEnd: LF on
// POSIX, CR LF on Windows), so that a line reads as text to the usual tools.
// The text is split into lines at each CR, CR LF or LF; a line break at its
// very end ends the last line and makes no empty one. A text of one line (or
// none) gives the one line "TITLE: TEXT" ("TITLE:" when the text is empty);
// a longer one gives "TITLE:" and then each line of the text indented by two
// blanks (an empty line stays empty). An empty title leaves out "TITLE:"
// and the blank after it. Line breaks in the title show as blanks. Every
// byte shows as on the terminal box (latin1.h): printable ASCII as it is,
// 0xA0 to 0xFF as U+00A0 to U+00FF in UTF-8, a TAB as a blank, any other
// byte as '?'.
std::string unshownBoxText(std::string_view title, std::string_view text);

}  // namespace qn::platform
