#include "ui/value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace qn::ui {
namespace {

constexpr std::string_view kUnsupported = "ValtoChar not suported type yet";

core::String integerText(std::int64_t n) {
  std::array<char, 24> digits;
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  (void)ec;  // 24 characters hold every 64-bit integer
  return core::String(digits.data(), end);
}

core::String doubleText(double d) {
  if (std::isnan(d)) return core::toString("nan");
  if (std::isinf(d)) return core::toString(d > 0 ? "inf" : "-inf");
  const double whole = std::trunc(d);
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (whole >= kLow && whole <= kHigh) return integerText(static_cast<std::int32_t>(whole));
  // Outside the 32-bit range: the exact value of the whole number. The
  // largest double has 309 digits.
  std::array<char, 320> digits;
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), whole,
                                 std::chars_format::fixed, 0);
  (void)ec;
  return core::String(digits.data(), end);
}

}  // namespace

core::String ValtoChar(const core::Value& value) {
  switch (value.kind()) {
    case core::Kind::kNil:
      return core::toString("nil");
    case core::Kind::kLogical:
      return core::toString(value.asLogical() ? ".t." : ".f.");
    case core::Kind::kNumber:
      return value.isDouble() ? doubleText(value.asDouble()) : integerText(value.asInteger());
    case core::Kind::kText:
      return core::toString(value.asText());
    case core::Kind::kList:
    case core::Kind::kDate:
      break;
  }
  return core::toString(kUnsupported);
}

}  // namespace qn::ui
