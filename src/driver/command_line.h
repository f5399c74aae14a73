// The command line: the argument list and the system's own "//" switches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/allocator.h"
#include "core/value.h"

namespace qn::driver {

// At most this many entries: the program's path and 19 words.
inline constexpr std::size_t kMaxArguments = 20;

struct CommandLine {
  // Entry 0 is the full path of the program's file, entries 1 onward the
  // words of the command line, in order; words beyond the list's size are
  // dropped.
  core::Vector<core::String> arguments;

  // The words that do not begin with "//", as text values, in order.
  core::Vector<core::Value> procedureArguments() const;

  // Whether a switch of that name was given ("//INFO", "//info:x", ...).
  bool hasSwitch(std::string_view name) const;
  // The value of the first switch of that name: the text after the name, or
  // after a ":" that follows it. Nothing when the switch is absent.
  std::optional<std::string_view> switchValue(std::string_view name) const;
};

// The command line as Windows hands it to a GUI program, from a POSIX
// process's arguments: the words after the program's name (argv[0]),
// joined by single spaces.
std::string commandLineOf(int argc, const char* const* argv);

// Splits `line` at space characters only: a run of spaces separates two
// words, leading and trailing spaces make no empty word, tabs and quotation
// marks are ordinary characters.
CommandLine parseCommandLine(std::string_view programPath, std::string_view line);

}  // namespace qn::driver
