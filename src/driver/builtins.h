// The small procedures that the test driver uses besides the table commands.
#pragma once

#include <span>
#include <string_view>

#include "core/value.h"

namespace qn::platform {
class Platform;
}

namespace qn::driver {

// SETHANDLECOUNT(n): passes n to the SetHandleCount of `os` and returns its
// answer as a number. Changes nothing else: the file layer keeps its size.
// A missing or non-numeric argument, or one outside 0 to 2^32-1, asks for 0.
core::Value SETHANDLECOUNT(platform::Platform& os, core::Args args);

// AADD(list, value): appends the value to the list and returns the value.
core::Value AADD(core::Value& list, core::Value value);

// STR(number [, width [, decimals]]): the number right-aligned in a field of
// `width` characters (10 by default) with `decimals` digits after the point
// (0 by default for integers, 2 for floating-point numbers). A number that
// does not fit gives `width` asterisks. A non-numeric argument gives "".
core::Value STR(core::Args args);

// ALLTRIM(text): the text without blanks (space, tab, carriage return, line
// feed) at either end; "" for a non-text argument.
core::Value ALLTRIM(core::Args args);

// STR's work on plain characters, for a caller that needs no values (ALLTRIM's
// is platform::trimBlanks): `text` right-aligned in `field`, or `field` all
// asterisks when `text` is empty or longer.
void alignRight(std::string_view text, std::span<char> field);

}  // namespace qn::driver
