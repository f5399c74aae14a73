// Value: one value of the kinds that procedures pass each other.
//
// Procedures take positional arguments as a span of values (Args); an
// argument that was left out reads as nothing through arg().
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "core/allocator.h"

namespace qn::core {

class Value;
using List = Vector<Value>;
using Args = std::span<const Value>;

enum class Kind { kNil, kLogical, kNumber, kText, kList, kDate };

class Value {
 public:
  // Nothing.
  constexpr Value() = default;

  static Value logical(bool b);
  static Value integer(std::int64_t i);
  static Value number(double d);  // a floating-point number
  static Value text(std::string_view s);
  static Value list(List items);
  // A calendar date, kept as year, month and day (no check of the calendar).
  static Value date(int year, int month, int day);

  Kind kind() const { return kKinds[held_.index()]; }
  bool isNil() const { return holds<std::monostate>(); }
  bool isLogical() const { return holds<bool>(); }
  bool isNumber() const { return kKinds[held_.index()] == Kind::kNumber; }
  bool isText() const { return holds<String>(); }
  bool isList() const { return holds<List>(); }
  bool isDate() const { return holds<Date>(); }
  // A number held as an integer (as opposed to a floating-point number).
  bool isInteger() const { return holds<std::int64_t>(); }
  bool isDouble() const { return holds<double>(); }

  // Readers; each returns a neutral value (false, 0, empty) for another kind.
  bool asLogical() const {
    const bool* b = std::get_if<bool>(&held_);
    return b != nullptr && *b;
  }
  // A double is truncated toward zero, saturated.
  std::int64_t asInteger() const {
    const std::int64_t* i = std::get_if<std::int64_t>(&held_);
    return i != nullptr ? *i : doubleAsInteger();
  }
  double asDouble() const;
  std::string_view asText() const {
    const String* s = std::get_if<String>(&held_);
    return s != nullptr ? std::string_view(*s) : std::string_view();
  }
  const List& asList() const {
    const List* l = std::get_if<List>(&held_);
    return l != nullptr ? *l : emptyList();
  }
  List& mutableList();  // the list of a list value; a value of another kind becomes an empty list
  // Becomes the text `s`; a text value keeps the room its text had.
  void setText(std::string_view s);
  std::int32_t dateNumber() const {
    const Date* d = std::get_if<Date>(&held_);
    return d != nullptr ? d->number : 0;
  }  // yyyymmdd

  // The value nothing and the empty list, which readers hand out when there
  // is no value or list to read.
  static const Value& nothing() { return kNothing; }
  static const List& emptyList() { return kEmptyList; }

 private:
  struct Date {
    std::int32_t number;  // yyyymmdd
  };
  // Each kind holds only what it needs; the order gives kKinds.
  using Held = std::variant<std::monostate, bool, std::int64_t, double, Date, String, List>;
  static constexpr Kind kKinds[] = {Kind::kNil,  Kind::kLogical, Kind::kNumber, Kind::kNumber,
                                    Kind::kDate, Kind::kText,    Kind::kList};
  static_assert(std::size(kKinds) == std::variant_size_v<Held>);

  // A value holding a T made of `args`, in place.
  template <class T, class... A>
  explicit Value(std::in_place_type_t<T> kind, A&&... args)
      : held_(kind, std::forward<A>(args)...) {}

  template <class T>
  bool holds() const {
    return std::holds_alternative<T>(held_);
  }

  // Made before the program starts: no read of an argument pays for a check
  // of a first use.
  static const Value kNothing;
  static const List kEmptyList;

  std::int64_t doubleAsInteger() const;  // asInteger for any other kind

  Held held_;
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
