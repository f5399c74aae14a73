// FieldList: the field list of a work area's table. The usual few fields
// stand in the list itself, in the table state, so that making and freeing
// the list of such a table asks the allocator for nothing; a longer list
// moves to a block of the allocator, which it keeps until it is freed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/allocator.h"
#include "tables/names.h"

namespace qn::tables {

// One field of the list: 24 bytes, for a name kept in place as far as its
// head. Made only by its list, in place; a field the list has not made yet
// holds nothing that is read.
struct Field {
  Field() = default;
  // The field named by the first 63 characters of the trimmed `trimmedName`,
  // upper-cased. The whole of a name longer than the head goes to the table
  // state's longFieldNames, beside it.
  Field(std::string_view trimmedName, char type, std::uint16_t length, std::uint16_t decimals,
        std::uint16_t offset)
      : name(trimmedName), type(type), length(length), decimals(decimals), offset(offset) {}

  FieldName name;  // trimmed, upper-cased, at most 63 characters
  char type;
  std::uint16_t length;    // stored length
  std::uint16_t decimals;  // stored decimals
  // Its place in the record (the DBF driver's): within a record of at most
  // 65535 bytes.
  std::uint16_t offset;
};
// A field is copied as its bytes, and a place for one costs nothing to make.
static_assert(std::is_trivially_copyable_v<Field> &&
              std::is_trivially_default_constructible_v<Field>);

class FieldList {
 public:
  // The fields that stand in the list itself.
  static constexpr std::size_t kInPlace = 8;

  FieldList() noexcept : end_(inPlace_), limit_(inPlace_ + kInPlace) {}
  FieldList(const FieldList&) = delete;
  FieldList& operator=(const FieldList&) = delete;
  // Takes the fields of `other`, which is left empty.
  FieldList(FieldList&& other) noexcept : FieldList() { take(other); }
  FieldList& operator=(FieldList&& other) noexcept {
    if (this != &other) {
      moved_.reset();
      end_ = inPlace_;
      limit_ = inPlace_ + kInPlace;
      take(other);
    }
    return *this;
  }
  ~FieldList() = default;

  std::size_t size() const { return static_cast<std::size_t>(end_ - begin()); }
  bool empty() const { return end_ == begin(); }
  std::size_t capacity() const { return static_cast<std::size_t>(limit_ - begin()); }
  Field& operator[](std::size_t i) { return first()[i]; }
  const Field& operator[](std::size_t i) const { return begin()[i]; }
  const Field* begin() const { return moved_ ? moved_.get() : inPlace_; }
  const Field* end() const { return end_; }

  // Forgets every field; the room stays.
  void clear() { end_ = first(); }
  // Makes room for `count` fields in all, keeping those there are.
  void reserve(std::size_t count) {
    if (count > capacity()) [[unlikely]]
      moveTo(count);
  }
  // Appends the field made of `args`, with room made first when there is
  // none left (twice as much).
  template <class... Args>
  Field& emplace_back(Args&&... args) {
    if (end_ == limit_) [[unlikely]]
      moveTo(2 * capacity());
    Field& added = *end_;
    added = Field(std::forward<Args>(args)...);
    ++end_;
    return added;
  }

 private:
  Field* first() { return moved_ ? moved_.get() : inPlace_; }

  // The fields move to a block of `count` places, each of which is a field
  // from the start (which costs nothing), ready to be assigned.
  void moveTo(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(Field)) throw std::bad_array_new_length();
    Moved room(static_cast<Field*>(core::allocate(count * sizeof(Field))));
    std::uninitialized_default_construct_n(room.get(), count);
    const std::size_t n = size();
    std::copy_n(first(), n, room.get());
    moved_ = std::move(room);
    end_ = moved_.get() + n;
    limit_ = moved_.get() + count;
  }
  // Takes the fields of `other` into this list, which is empty and in
  // place; `other` is left so too. Only the fields made are copied.
  void take(FieldList& other) noexcept {
    if (other.moved_) {
      end_ = other.end_;
      limit_ = other.limit_;
      moved_ = std::move(other.moved_);
    } else {
      end_ = std::copy(other.inPlace_, other.end_, inPlace_);
    }
    other.end_ = other.inPlace_;
    other.limit_ = other.inPlace_ + kInPlace;
  }

  // A block of the allocator that the fields moved to.
  struct Release {
    void operator()(Field* fields) const noexcept { core::release(fields); }
  };
  using Moved = std::unique_ptr<Field[], Release>;

  // The fields stand from the first place of moved_ when the list has moved
  // there, else from the first of inPlace_, up to end_; limit_ ends the room.
  Field* end_;
  Field* limit_;
  Moved moved_;
  Field inPlace_[kInPlace];
};

}  // namespace qn::tables
