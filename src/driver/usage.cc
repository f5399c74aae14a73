/*
 * Decides from the first word of the command line whether the program has only a text to show, and
 * shows it. textRequest sorts the word into a request; showText answers the help and version
 * requests, and showUsageError answers an option that is not known. Both ask the platform for a
 * console first and fall back to a message box without one. Nothing is kept between calls.
 */
#include "driver/usage.h"

#include <cstdint>
#include <string>

#include "driver/standard_error.h"
#include "platform/ascii.h"

namespace qn::driver {
namespace {

// One text, built by the compiler, so that showing it needs no memory.
constexpr char kUsage[] =
    "tablecount " QN_VERSION
    ": how many data tables a program can hold open at once.\n"
    "\n"
    "Usage: tablecount [//INFO] [//BUILD] [//STDERR:n]\n"
    "       tablecount --help | -h | /?    this text\n"
    "       tablecount --version           the version\n"
    "The help and version words count as the first word only, in any case, and\n"
    "create no file. Any other first word that begins with - is a usage error\n"
    "(exit status 2), and nothing is created either.\n"
    "\n"
    "A run creates the 255 empty tables A1.dbf to A255.dbf in the current folder,\n"
    "replacing any files of those names, and leaves them there. It then opens\n"
    "them one by one and shows the number open so far in a box after each open.\n"
    "The first open that fails (normally the 48th) is reported in a stop box and,\n"
    "when a file slot is free for it, in qnerror.log. Run it in a folder of its own.\n"
    "\n"
    "Switches (the first 19 words are read; any other word is ignored; a switch\n"
    "matches by prefix, in any case):\n"
    "  //INFO        identification lines at start-up, the memory report at the end\n"
    "  //BUILD       build information at start-up\n"
    "  //STDERR:n    diagnostics to slot n of the file layer (1 standard output,\n"
    "                2 standard error); 0 or no number: the standard output\n"
    "\n"
    "Settings (environment variables):\n"
    "  QN_TR_OUTPUT  a file for trace output; it holds one file slot for the run\n"
    "  QN_TR_LEVEL   QN_TR_ALWAYS, QN_TR_FATAL, QN_TR_ERROR, QN_TR_WARNING (default),\n"
    "                QN_TR_INFO or QN_TR_DEBUG; at QN_TR_ERROR and each level after\n"
    "                it, every memory block left at the end gets a trace line\n"
    "  QN_MSGBOX     auto (default), ok (every box closed at once) or none; a box\n"
    "                that cannot be shown is written to the standard error stream\n"
    "  QN_MSGBOX_LOG a file to which every box is appended as one JSON line\n"
    "\n"
    "Exit status:\n"
    "  0    the run ended through its shutdown (normally after the stop box of the\n"
    "       48th open), and --help and --version\n"
    "  1    an unrecoverable error ended the run at once (its message is on the\n"
    "       standard error stream), or the help or version text could not be written\n"
    "  2    a usage error: a first word that begins with - and is neither a help nor\n"
    "       a version word\n"
    "  129, 130, 138, 140, 142, 143\n"
    "       on Linux, a SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM or SIGTERM ended\n"
    "       the run after its shutdown; the process ends by that signal, which a\n"
    "       shell shows as 128 plus the signal's number\n";

constexpr char kVersion[] = "tablecount " QN_VERSION "\n";

// The words held in place, so that the table holds no pointer that the
// loader would have to relocate at every start.
struct KnownWord {
  // Sized for the longest word and its NUL, so a longer word added to the table does not compile
  // until this grows.
  char word[sizeof "--version"];
  TextRequest request;
};
constexpr KnownWord kWords[] = {
    {"--help", TextRequest::kUsage},
    {"-h", TextRequest::kUsage},
    {"/?", TextRequest::kUsage},
    {"--version", TextRequest::kVersion},
};

// The most of an unknown option that its usage error shows.
constexpr std::size_t kShownOptionBytes = 64;

}  // namespace

// Only the blank separates words, so a tab stays part of one: "  -h x" gives "-h". An empty or
// all-blank line gives an empty view. The result points into `commandLine` and is valid only as
// long as that text is.
std::string_view firstWord(std::string_view commandLine) {
  const std::size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view word = commandLine.substr(start);
  return word.substr(0, word.find(' '));
}

TextRequest textRequest(std::string_view commandLine) {
  const std::string_view word = firstWord(commandLine);
  // The table comes before the test for '-', since most of its words begin with that character
  // too. Each entry is compared up to its first NUL, so the padding after "-h" does not count.
  for (const auto& [known, request] : kWords)
    if (platform::equalsIgnoringCase(word, known)) return request;
  if (!word.empty() && word.front() == '-') return TextRequest::kUnknownOption;
  // An empty word lands here, and so does a switch such as "//INFO", which begins with a slash and
  // is not in the table.
  return TextRequest::kNone;
}

std::string_view usageText() {
  // Leaves out the closing NUL, which would otherwise be written to the stream with the text.
  return {kUsage, sizeof kUsage - 1};
}

std::string_view versionText() {
  return {kVersion, sizeof kVersion - 1};
}

// False comes only from a console write that failed; the box path reports success whatever became
// of the box.
bool showText(platform::Platform& platform, TextRequest request) {
  // Both texts are constants ending in a NUL, as the box needs.
  const char* const whole = request == TextRequest::kVersion ? kVersion : kUsage;
  const std::string_view text = request == TextRequest::kVersion ? versionText() : usageText();
  if (!platform.hasConsole()) {
    // A box that is not shown (QN_MSGBOX=none, or no desktop) is written on
    // the standard error stream in its place: the text is shown either way.
    platform.messageBox(0, whole, "tablecount", platform::kMbIconInformation);
    return true;
  }
  return writeStandardStream(platform, platform::StdStream::kOutput, text);
}

// Quotes the word with each byte outside printable ASCII spelled in hex, so that control
// characters do not reach the terminal: 0x1B has the halves 1 and 11 and becomes \x1B. The limit
// counts bytes of the word, not characters shown, so 64 bytes can grow to 256 characters.
std::string usageErrorText(std::string_view word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "tablecount: unknown option '";
  for (const char c : word.substr(0, kShownOptionBytes)) {
    // Where char is signed, a byte from 0x80 up would be negative, and its shifted value no index
    // into kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
  }
  if (word.size() > kShownOptionBytes) text += "...";
  text += "'\nTry 'tablecount --help' for the usage.\n";
  return text;
}

void showUsageError(platform::Platform& platform, std::string_view commandLine) {
  // The word is cut out again by the same function that textRequest uses, so the one shown is the
  // one judged. A NUL inside it has become \x00 by now, so the box, which takes a C string, is
  // given the whole text.
  const std::string text = usageErrorText(firstWord(commandLine));
  if (!platform.hasConsole()) {
    platform.messageBox(0, text.c_str(), "tablecount", platform::kMbIconHand);
    return;
  }
  writeStandardStream(platform, platform::StdStream::kError, text);
}

}  // namespace qn::driver
