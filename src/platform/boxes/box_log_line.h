// The record of one message box, as written to the box log.
//
// Both platforms record every box they are asked to show as one line of JSON,
// so that an unattended run leaves the same transcript on every system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qn::platform {

// One box as one line: {"title": T, "text": X, "style": N} followed by a line
// feed, with title and text as JSON strings. '"' and '\' are escaped with a
// backslash; the control bytes 0x00 to 0x1F as \b, \f, \n, \r, \t or \u00XX;
// the bytes 0x80 to 0xFF, taken as the characters U+0080 to U+00FF, as \u0080
// to \u00FF; every other byte stands as it is. The line is therefore plain
// ASCII whatever the texts hold.
std::string boxLogLine(std::string_view title, std::string_view text, std::uint32_t style);

// What both platforms write on standard error, once, when the log that
// QN_MSGBOX_LOG names cannot be opened (the boxes are then shown without
// being recorded): "QN_MSGBOX_LOG: cannot open NAME: REASON", where REASON is
// the system's text for the error. Without a line end: each platform ends it
// as its standard error stream does.
std::string boxLogOpenFailure(std::string_view name, std::string_view reason);

// What both platforms write on standard error, once, when a write to the
// open box log fails (the log is then closed, and later boxes are shown
// without being recorded): "QN_MSGBOX_LOG: cannot write NAME: REASON", and
// "; its last line is cut short" after it when part of the line was
// written. Without a line end, as boxLogOpenFailure.
std::string boxLogWriteFailure(std::string_view name, std::string_view reason, bool cutShort);

// The same messages as parts to be written one after the other, for a writer
// that must not allocate: the parts joined are boxLogOpenFailure's (kOpen)
// or boxLogWriteFailure's (kWrite) text. They refer to `name` and `reason`.
enum class BoxLogStep { kOpen, kWrite };
using BoxLogFailureParts = std::array<std::string_view, 5>;
BoxLogFailureParts boxLogFailureParts(BoxLogStep step, std::string_view name,
                                      std::string_view reason, bool cutShort);

}  // namespace qn::platform
