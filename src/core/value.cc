/*
 * Builds values and converts numbers between their two forms. Each factory starts from a nothing
 * value and fills just the fields its kind uses, so the rest keep their defaults.
 */
#include "core/value.h"

#include <cmath>
#include <limits>

namespace qn::core {

Value Value::logical(bool b) {
  Value v;
  v.kind_ = Kind::kLogical;
  v.logical_ = b;
  return v;
}

Value Value::integer(std::int64_t i) {
  Value v;
  v.kind_ = Kind::kNumber;
  v.integer_ = i;
  return v;
}

Value Value::number(double d) {
  Value v;
  v.kind_ = Kind::kNumber;
  v.isDouble_ = true;
  v.double_ = d;
  return v;
}

Value Value::text(std::string_view s) {
  Value v;
  v.kind_ = Kind::kText;
  v.text_.assign(s.data(), s.size());
  return v;
}

Value Value::list(List items) {
  Value v;
  v.kind_ = Kind::kList;
  v.list_ = std::move(items);
  return v;
}

Value Value::date(int year, int month, int day) {
  Value v;
  v.kind_ = Kind::kDate;
  // 2024, 5 and 17 give 20240000 + 500 + 17 = 20240517.
  v.date_ = static_cast<std::int32_t>(year % 10000 * 10000 + month % 100 * 100 + day % 100);
  return v;
}

std::int64_t Value::doubleAsInteger() const {
  // asInteger sends every value that is not an integer here, so other kinds end at this 0.
  if (!isDouble()) return 0;
  if (std::isnan(double_)) return 0;
  constexpr double kMax = 9223372036854775807.0;  // rounds up to 2^63
  // Both bounds are tested before the cast, which is undefined for a double outside the integer's
  // range.
  if (double_ >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (double_ <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(double_);
}

double Value::asDouble() const {
  if (!isNumber()) return 0.0;
  return isDouble_ ? double_ : static_cast<double>(integer_);
}

const Value Value::kNothing;

List& Value::mutableList() {
  if (!isList()) {
    *this = Value();
    kind_ = Kind::kList;
  }
  return list_;
}

}  // namespace qn::core
