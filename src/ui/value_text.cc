/*
 * Picks the text by the kind of the value: numbers go to one of two helpers, texts are passed on,
 * and the rest give fixed words. A double loses its fraction first and then takes the integer path
 * if it fits in 32 bits.
 */
#include "ui/value_text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/number_text.h"

namespace qn::ui {
namespace {

constexpr std::string_view kUnsupported = "ValtoChar not suported type yet";

core::String integerString(std::int64_t n) {
  core::IntegerDigits digits;
  return core::toString(core::integerText(digits, n));
}

core::String doubleText(double d) {
  // NaN fails both comparisons below and infinities lie outside the range, so without these checks
  // they would reach fixedText.
  if (std::isnan(d)) return core::toString("nan");
  if (std::isinf(d)) return core::toString(d > 0 ? "inf" : "-inf");
  const double whole = std::trunc(d);
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  // The range is tested after truncation, so 2147483647.9 still fits. The cast also drops the sign
  // of a negative zero: -0.5 truncates to -0.0 and shows "0".
  if (whole >= kLow && whole <= kHigh) return integerString(static_cast<std::int32_t>(whole));
  // Outside the 32-bit range: the exact value of the whole number.
  core::FixedDigits digits;
  return core::toString(core::fixedText(digits, whole, 0));
}

}  // namespace

core::String ValtoChar(const core::Value& value) {
  switch (value.kind()) {
    case core::Kind::kNil:
      return core::toString("nil");
    case core::Kind::kLogical:
      return core::toString(value.asLogical() ? ".t." : ".f.");
    case core::Kind::kNumber:
      return value.isDouble() ? doubleText(value.asDouble()) : integerString(value.asInteger());
    case core::Kind::kText:
      return core::toString(value.asText());
    case core::Kind::kList:
    case core::Kind::kDate:
      break;
  }
  return core::toString(kUnsupported);
}

}  // namespace qn::ui
