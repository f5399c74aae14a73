/*
 * Joins process arguments into one line, splits that line into words, and answers queries about
 * them. Switches stay in the same list as ordinary words and are told apart at each query by their
 * leading "//".
 */
#include "driver/command_line.h"

#include "platform/ascii.h"

namespace qn::driver {
namespace {

bool isSwitch(std::string_view word) {
  return word.size() >= 2 && word.substr(0, 2) == "//";
}

}  // namespace

std::string commandLineOf(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    // An empty argument still gets its separator, but parsing later merges the spaces.
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

CommandLine parseCommandLine(std::string_view programPath, std::string_view line) {
  CommandLine result;
  result.arguments.push_back(core::toString(programPath));
  std::size_t i = 0;
  // Entry 0 counts towards the limit, which leaves room for 19 words.
  while (i < line.size() && result.arguments.size() < kMaxArguments) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    // After trailing spaces start equals i, so no empty word is added.
    if (i > start) result.arguments.push_back(core::toString(line.substr(start, i - start)));
  }
  return result;
}

core::Vector<core::Value> CommandLine::procedureArguments() const {
  core::Vector<core::Value> out;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (!isSwitch(arguments[i])) out.push_back(core::Value::text(arguments[i]));
  return out;
}

// The result points into the stored word, so this CommandLine must outlive it. Matching is by
// prefix: "//BUILDER" answers to BUILD with the value "ER".
std::optional<std::string_view> CommandLine::switchValue(std::string_view name) const {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    if (!isSwitch(word)) continue;
    std::string_view rest = word.substr(2);
    if (!platform::startsWithIgnoringCase(rest, name)) continue;
    rest = rest.substr(name.size());
    if (!rest.empty() && rest.front() == ':') rest = rest.substr(1);
    return rest;
  }
  return std::nullopt;
}

bool CommandLine::hasSwitch(std::string_view name) const {
  return switchValue(name).has_value();
}

}  // namespace qn::driver
