/*
 * Builds error records and translates their parts: a general code into its English text, and the
 * three Can members into bits and back. errorNewRuntime starts from a default record, asks
 * errorDescription for a text when the raiser gives none, and leaves the bits to setFlags.
 */
#include "errors/error.h"

#include <cstddef>
#include <iterator>

namespace qn::errors {
namespace {

// The English message table of general codes 0 to 50. The texts are held
// in place, each in room for the longest, so that the table holds no
// pointer that the loader would have to relocate at every start.
constexpr std::size_t kLongestDescription = 27;  // "Illegal characters in alias"
// An entry's position is its code, so a code without a text keeps an empty entry to hold its
// place; dropping one would shift every later text to the wrong code. Each entry has 28 bytes, 27
// for the text and one for the NUL, and a longer literal does not compile.
constexpr char kDescriptions[][kLongestDescription + 1] = {
    "Unknown error",                // 0
    "Argument error",               // 1
    "Bound error",                  // 2
    "String overflow",              // 3
    "Numeric overflow",             // 4
    "Zero divisor",                 // 5
    "Numeric error",                // 6
    "Syntax error",                 // 7
    "Operation too complex",        // 8
    "",                             // 9
    "",                             // 10
    "Memory low",                   // 11
    "Undefined function",           // 12
    "No exported method",           // 13
    "Variable does not exist",      // 14
    "Alias does not exist",         // 15
    "No exported variable",         // 16
    "Illegal characters in alias",  // 17
    "Alias already in use",         // 18
    "",                             // 19
    "Create error",                 // 20
    "Open error",                   // 21
    "Close error",                  // 22
    "Read error",                   // 23
    "Write error",                  // 24
    "Print error",                  // 25
    "",                             // 26
    "",                             // 27
    "",                             // 28
    "",                             // 29
    "Operation not supported",      // 30
    "Limit exceeded",               // 31
    "Corruption detected",          // 32
    "Data type error",              // 33
    "Data width error",             // 34
    "Workarea not in use",          // 35
    "Workarea not indexed",         // 36
    "Exclusive required",           // 37
    "Lock required",                // 38
    "Write not allowed",            // 39
    "Append lock failed",           // 40
    "Lock Failure",                 // 41
    "",                             // 42
    "",                             // 43
    "",                             // 44
    "",                             // 45
    "array access",                 // 46
    "array assign",                 // 47
    "array dimension",              // 48
    "not an array",                 // 49
    "conditional",                  // 50
};
// The row count is taken from the list, so this catches a row added or lost, but not two rows
// exchanged.
static_assert(std::size(kDescriptions) == 51);

}  // namespace

// CanRetry and CanDefault together give 1 | 4 = 5. The ErrorFlags:: prefix is needed, because
// inside the record the bare names mean the bool members.
std::uint32_t Error::flags() const {
  return (CanRetry ? ErrorFlags::CanRetry : 0u) | (CanSubstitute ? ErrorFlags::CanSubstitute : 0u) |
         (CanDefault ? ErrorFlags::CanDefault : 0u);
}

// A clear bit resets its member, so earlier settings do not survive: 2 leaves only CanSubstitute
// set. Bits above 4 are ignored.
void Error::setFlags(std::uint32_t flags) {
  CanRetry = (flags & ErrorFlags::CanRetry) != 0;
  CanSubstitute = (flags & ErrorFlags::CanSubstitute) != 0;
  CanDefault = (flags & ErrorFlags::CanDefault) != 0;
}

Error ERRORNEW() {
  return Error();
}

// The view points into the static table and stays valid for the whole run. It ends at the text's
// NUL, not at the full width of the row. Code 9 gives an empty text from its row, and 51 an empty
// one from the range check.
std::string_view errorDescription(std::uint32_t genCode) {
  return genCode < std::size(kDescriptions) ? std::string_view(kDescriptions[genCode])
                                            : std::string_view();
}

Error errorNewRuntime(std::uint16_t severity, const char* subSystem, std::uint16_t genCode,
                      std::uint16_t subCode, const char* description, const char* operation,
                      std::uint16_t osCode, std::uint32_t flags) {
  // Args, Cargo, FileName and Tries have no parameter here and keep their defaults.
  Error e;
  e.Severity = severity;
  e.SubSystem = core::toString(subSystem != nullptr ? subSystem : "BASE");
  e.GenCode = genCode;
  e.SubCode = subCode;
  // Only null selects the table's text; an empty description is kept as given. With null, code 21
  // gives "Open error".
  e.Description = description != nullptr ? core::toString(description)
                                         : core::toString(errorDescription(genCode));
  if (operation != nullptr) e.Operation = core::toString(operation);
  e.OsCode = osCode;
  e.setFlags(flags);
  return e;
}

}  // namespace qn::errors
