// The usage and version texts, shown instead of a run when the first word
// asks for one of them, and the usage error for an option the program does
// not know.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qn::driver {

// What the first word of a command line asks for instead of a run.
enum class TextRequest { kNone, kUsage, kVersion, kUnknownOption };

// The exit code of a usage error.
inline constexpr int kUsageErrorExitCode = 2;

// What the first word of `commandLine` (the words after the program's name,
// separated by spaces) asks for: the usage for "--help", "-h" or "/?", the
// version for "--version", each in any letter case; the usage error for any
// other first word that begins with "-" (a lone "-" and "--" too, since the
// program takes no operand that they could stand before); kNone for any
// other first word (a "//" switch, a plain word, "/x"), or none. Looks at
// nothing else.
TextRequest textRequest(std::string_view commandLine);

// The first word of `commandLine`; empty when it has none.
std::string_view firstWord(std::string_view commandLine);

// The usage: what a run does in the current folder, the switches and the
// settings. Lines end with LF.
std::string_view usageText();

// "tablecount " and the version, and LF.
std::string_view versionText();

// Shows the text that `request` names (not kNone) where the user sees it:
// written to the standard output on a platform with a console, otherwise
// shown in one information box titled "tablecount" (which the box log
// records like any other box, and which the platform writes on the
// standard error stream when it shows no box), on `platform`. Opens no file,
// allocates nothing. Returns false when the text could not be written to
// the standard output.
bool showText(platform::Platform& platform, TextRequest request);

// The usage error for the option `word`, two lines ending with LF:
// "tablecount: unknown option 'WORD'" and "Try 'tablecount --help' for the
// usage.". Bytes of the word outside printable ASCII show as \xHH, so that no
// word can send commands to a terminal, and only its first 64 bytes are
// shown, followed by "..." when it is longer.
std::string usageErrorText(std::string_view word);

// Shows the usage error for the first word of `commandLine` where the user
// sees it: written to the standard error stream on a platform with a
// console, otherwise shown in one stop box titled "tablecount" (which the
// box log records like any other box), on `platform`. Opens no file. The
// caller ends the process with kUsageErrorExitCode whether or not the text
// could be shown.
void showUsageError(platform::Platform& platform, std::string_view commandLine);

}  // namespace qn::driver
