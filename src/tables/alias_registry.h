// AliasRegistry: the table of alias names of the run.
//
// An entry has a name (the alias upper-cased, a to z only, cut to 63
// characters) and the number of the work area that holds it, 0 when none
// does. Looking a name up makes its entry, unbound, when there is none;
// entries stay until the registry is released, so an entry's index stays
// valid for the whole run. A look-up takes the same time however many
// entries there are: the entries are found through a hash of the
// upper-cased name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "core/copy_few.h"
#include "tables/names.h"

namespace qn::tables {

// An entry's name: its size and eight bytes. A name of up to eight
// characters, as a DOS file's base name and so most aliases are, is held in
// them, with 0x00 after its characters, and placed, moved and compared as
// one word without a call; a longer one is kept in the registry's store of
// long names, and the bytes hold where it starts there. At most
// kAliasNameLength characters.
class AliasName {
 public:
  // A name of up to eight characters, `size` of them, that `word` holds in
  // the order they stand in memory, with 0x00 after them (as
  // core::wordOfFew gives it).
  AliasName(std::size_t size, std::uint64_t word) : size_(static_cast<std::uint8_t>(size)) {
    std::memcpy(held_.data(), &word, sizeof word);
  }
  // A name of more than eight characters, `size` of them, kept in the store
  // from `offset` on.
  static AliasName stored(std::size_t size, std::uint32_t offset) {
    AliasName name(size, 0);
    std::memcpy(name.held_.data(), &offset, sizeof offset);
    return name;
  }

  std::size_t size() const { return size_; }
  // The name, with `store` the registry's store of long names.
  std::string_view view(const char* store) const {
    if (size_ <= kInPlace) return {held_.data(), size_};
    std::uint32_t offset;
    std::memcpy(&offset, held_.data(), sizeof offset);
    return {store + offset, size_};
  }
  // Whether this is the name of `size` characters, at most eight, that
  // `word` holds as the first constructor takes it.
  bool isWord(std::size_t size, std::uint64_t word) const {
    std::uint64_t held;
    std::memcpy(&held, held_.data(), sizeof held);
    return size_ == size && held == word;
  }

 private:
  static constexpr std::size_t kInPlace = sizeof(std::uint64_t);
  static_assert(kAliasNameLength <= 0xFF);

  std::array<char, kInPlace> held_;
  std::uint8_t size_;
};

struct AliasEntry {
  AliasEntry(AliasName name, std::uint32_t hash) : name(name), hash(hash) {}

  // The members after the name take the room its last byte leaves, so that
  // an entry is two words: the registry of a run that opens many tables
  // touches fewer pages, and grows by copying its entries' bytes.
  [[no_unique_address]] AliasName name;
  std::uint16_t area = 0;  // 0: unbound
  // The hash of the name, kept so that the registry places the entry again
  // without reading its name.
  std::uint32_t hash = 0;
};

class AliasRegistry {
 public:
  // The index of the entry for `alias`, made unbound when missing.
  std::size_t lookUp(std::string_view alias);
  // The index of the entry for `alias`, or nothing; makes no entry.
  std::optional<std::size_t> find(std::string_view alias) const;

  // Entry `index`, which lookUp or find gave.
  AliasEntry& entry(std::size_t index) { return entries_[index]; }
  const AliasEntry& entry(std::size_t index) const { return entries_[index]; }
  // The name of entry `index`; it lasts while the registry is not changed.
  std::string_view nameOf(std::size_t index) const {
    return entries_[index].name.view(longNames_.data());
  }
  std::size_t size() const { return entries_.size(); }

  // Forgets every entry and releases their memory.
  void clear();

 private:
  // The slot that holds the entry named `name` (upper-cased and cut), whose
  // hash is `hash`, or the empty slot where it would go. The slots are never
  // all taken.
  std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
  // The same for a name of up to eight characters, `size` of them, that
  // `word` holds (see AliasName).
  std::size_t slotOfWord(std::size_t size, std::uint64_t word, std::uint32_t hash) const;
  // The slot where the entry whose name `same` tells, whose hash is `hash`,
  // is or would go.
  template <class Same>
  std::size_t slotWhere(std::uint32_t hash, Same same) const;
  // Makes an unbound entry for the name that `make` places at the end of
  // the entries, in `slot` (the empty slot slotOf gave), and gives its
  // index; `again` finds the slot once more should the slots grow.
  template <class Make, class Again>
  std::size_t add(std::size_t slot, std::uint32_t hash, Make make, Again again);
  // Doubles the slots (16 at first) and places every entry again.
  void grow();

  core::Vector<AliasEntry> entries_;
  // The characters of the names longer than eight, one after the other:
  // entries are never removed, so the store only grows. Its size stays
  // within what an entry's 32-bit offset holds.
  core::Vector<char> longNames_;
  // Open addressing over a power-of-two number of slots, at most half of
  // them taken: each holds an entry's index + 1, or 0 when empty. A slot's
  // 32 bits hold the index of every entry the slots can place: grow refuses
  // more than 2^32 slots.
  core::Vector<std::uint32_t> slots_;
};

}  // namespace qn::tables
