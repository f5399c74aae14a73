/*
 * Builds values in place through the private tagged constructor, and holds the longer readers and
 * writers. The readers test which alternative is held and fall back to zero without changing the
 * value. setText and mutableList may replace that alternative, which ends any reference into the
 * old content.
 */
#include "core/value.h"

#include <cmath>
#include <limits>
#include <utility>

namespace qn::core {

Value Value::logical(bool b) {
  return Value(std::in_place_type<bool>, b);
}

Value Value::integer(std::int64_t i) {
  return Value(std::in_place_type<std::int64_t>, i);
}

Value Value::number(double d) {
  return Value(std::in_place_type<double>, d);
}

Value Value::text(std::string_view s) {
  return Value(std::in_place_type<String>, s.data(), s.size());
}

void Value::setText(std::string_view s) {
  String* held = std::get_if<String>(&held_);
  if (held == nullptr) {
    held_.emplace<String>(s.data(), s.size());
    return;
  }
  // Added to the cleared text: for a text that fits in place a copy and no
  // more, where replacing it takes the general way.
  held->clear();
  held->append(s.data(), s.size());
}

Value Value::list(List items) {
  return Value(std::in_place_type<List>, std::move(items));
}

// Remainders cut each part to its digits: 2024, 5, 17 packs to 20240517, while year 12024 is kept
// as 2024 and month 13 stays 13.
Value Value::date(int year, int month, int day) {
  return Value(
      std::in_place_type<Date>,
      Date{static_cast<std::int32_t>(year % 10000 * 10000 + month % 100 * 100 + day % 100)});
}

std::int64_t Value::doubleAsInteger() const {
  const double* held = std::get_if<double>(&held_);
  if (held == nullptr) return 0;
  const double d = *held;
  if (std::isnan(d)) return 0;
  constexpr double kMax = 9223372036854775807.0;  // rounds up to 2^63
  // Both bounds come before the cast, which is undefined for a double outside the integer's range.
  if (d >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (d <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

double Value::asDouble() const {
  if (const double* d = std::get_if<double>(&held_)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&held_)) return static_cast<double>(*i);
  return 0.0;
}

constinit const Value Value::kNothing;
constinit const List Value::kEmptyList;

List& Value::mutableList() {
  if (List* l = std::get_if<List>(&held_)) return *l;
  return held_.emplace<List>();
}

}  // namespace qn::core
