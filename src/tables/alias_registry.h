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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/allocator.h"

namespace qn::tables {

struct AliasEntry {
  // An unbound entry of `name`, whose hash is `hash`.
  AliasEntry(std::string_view name, std::uint32_t hash)
      : name(name.data(), name.size()), hash(hash) {}

  core::String name;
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
  std::size_t size() const { return entries_.size(); }

  // Forgets every entry and releases their memory.
  void clear();

 private:
  // The slot that holds the entry named `name` (upper-cased and cut), whose
  // hash is `hash`, or the empty slot where it would go. The slots are never
  // all taken.
  std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
  // Doubles the slots (16 at first) and places every entry again.
  void grow();

  core::Vector<AliasEntry> entries_;
  // Open addressing over a power-of-two number of slots, at most half of
  // them taken: each holds an entry's index + 1, or 0 when empty.
  core::Vector<std::size_t> slots_;
};

}  // namespace qn::tables
