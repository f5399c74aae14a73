// Value: one value of the kinds that procedures pass each other.
//
// Procedures take positional arguments as a span of values (Args); an
// argument that was left out reads as nothing through arg().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/allocator.h"

namespace qn::core {

class Value;
using List = Vector<Value>;
using Args = std::span<const Value>;

enum class Kind { kNil, kLogical, kNumber, kText, kList, kDate };

class Value {
 public:
  // Nothing.
  Value() = default;

  static Value logical(bool b);
  static Value integer(std::int64_t i);
  static Value number(double d);  // a floating-point number
  static Value text(std::string_view s);
  static Value list(List items);
  // A calendar date, kept as year, month and day (no check of the calendar).
  static Value date(int year, int month, int day);

  Kind kind() const { return kind_; }
  bool isNil() const { return kind_ == Kind::kNil; }
  bool isLogical() const { return kind_ == Kind::kLogical; }
  bool isNumber() const { return kind_ == Kind::kNumber; }
  bool isText() const { return kind_ == Kind::kText; }
  bool isList() const { return kind_ == Kind::kList; }
  bool isDate() const { return kind_ == Kind::kDate; }
  // A number held as an integer (as opposed to a floating-point number).
  bool isInteger() const { return kind_ == Kind::kNumber && !isDouble_; }
  bool isDouble() const { return kind_ == Kind::kNumber && isDouble_; }

  // Readers; each returns a neutral value (false, 0, empty) for another kind.
  bool asLogical() const { return isLogical() && logical_; }
  // A double is truncated toward zero, saturated.
  std::int64_t asInteger() const { return isInteger() ? integer_ : doubleAsInteger(); }
  double asDouble() const;
  std::string_view asText() const {
    return isText() ? std::string_view(text_) : std::string_view();
  }
  const List& asList() const { return isList() ? list_ : emptyList(); }
  List& mutableList();  // the list of a list value; a value of another kind becomes an empty list
  std::int32_t dateNumber() const { return isDate() ? date_ : 0; }  // yyyymmdd

  // The value nothing and the empty list, which readers hand out when there
  // is no value or list to read.
  static const Value& nothing() { return kNothing; }
  static const List& emptyList() { return kNothing.list_; }

 private:
  // Made before the program starts: no read of an argument pays for a check
  // of a first use.
  static const Value kNothing;

  std::int64_t doubleAsInteger() const;  // asInteger for any other kind

  Kind kind_ = Kind::kNil;
  bool logical_ = false;
  bool isDouble_ = false;
  std::int64_t integer_ = 0;
  double double_ = 0.0;
  std::int32_t date_ = 0;
  String text_;
  List list_;
};

// Argument i of a call, or nothing when the call had fewer arguments.
inline const Value& arg(Args args, std::size_t i) {
  return i < args.size() ? args[i] : Value::nothing();
}

// A text argument of length 1 or more, or nothing.
inline bool isNonEmptyText(const Value& v) {
  return v.isText() && !v.asText().empty();
}

}  // namespace qn::core
