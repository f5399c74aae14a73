// ValtoChar: the text that a message box shows for a value that is not text.
#pragma once

#include "core/allocator.h"
#include "core/value.h"

namespace qn::ui {

// The text of `value`:
// - nothing: "nil"; a logical: ".t." or ".f.";
// - an integer number: its decimal digits, "-" first when negative;
// - a floating-point number: truncated toward zero and shown as an integer.
//   When the truncated value does not fit in a signed 32-bit integer, it is
//   shown with all its decimal digits (1e20 shows 100000000000000000000);
//   values that are not finite show "nan", "inf" or "-inf";
// - a text: the text itself;
// - any other kind (dates, lists): "ValtoChar not suported type yet".
core::String ValtoChar(const core::Value& value);

}  // namespace qn::ui
