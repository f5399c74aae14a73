// The message box drawn on the controlling terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qn::platform {

// The picture of a box, as it is written to the terminal: a frame with the
// title in its top border, the text inside with each CR, CR LF or LF as a
// line break and lines longer than `maxWidth` columns wrapped, and an OK
// button under the text. Printable ASCII stands as it is, the bytes 0xA0 to
// 0xFF as the characters U+00A0 to U+00FF in UTF-8, a TAB as a blank, and
// every other byte as '?', so that no text can send commands to the
// terminal. A title wider than the frame is cut. Lines end with LF.
std::string terminalBoxPicture(std::string_view text, std::string_view title, std::size_t maxWidth);

// Shows the box on the controlling terminal and waits for Enter, or until
// `wake` (a descriptor, -1 for none) is readable. The terminal (/dev/tty) is
// opened for this box only and closed before the call returns; what was
// typed before the box appeared is discarded. Returns 1 when Enter was
// pressed, 0 when the box could not be shown (no controlling terminal, or no
// descriptor left to open it), the terminal ended before Enter, or `wake`
// ended the wait.
int showTerminalBox(std::string_view text, std::string_view title, int wake = -1);

}  // namespace qn::platform
