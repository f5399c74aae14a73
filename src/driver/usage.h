// The usage and version texts, shown instead of a run when the first word
// asks for one of them.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qn::driver {

// What the first word of a command line asks for instead of a run.
enum class TextRequest { kNone, kUsage, kVersion };

// What the first word of `commandLine` (the words after the program's name,
// separated by spaces) asks for: the usage for "--help", "-h" or "/?", the
// version for "--version", each in any letter case; kNone for any other
// first word, or none. Looks at nothing else.
TextRequest textRequest(std::string_view commandLine);

// The usage: what a run does in the current folder, the switches and the
// settings. Lines end with LF.
std::string_view usageText();

// "tablecount " and the version, and LF.
std::string_view versionText();

// Shows the text that `request` names (not kNone) where the user sees it:
// written to the standard output on a platform with a console, otherwise
// shown in one information box titled "tablecount" (which the box log
// records like any other box), on `platform`. Opens no file, allocates
// nothing. Returns false when the text could not be written or the box not
// shown.
bool showText(platform::Platform& platform, TextRequest request);

}  // namespace qn::driver
