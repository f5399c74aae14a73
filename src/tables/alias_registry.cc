#include "tables/alias_registry.h"

#include <array>
#include <utility>

#include "tables/names.h"

namespace qn::tables {
namespace {

// An alias as its entry is named: upper-cased and cut, in `buffer`, so that
// a look-up of an alias already held allocates nothing.
using NameBuffer = std::array<char, kAliasNameLength>;
std::string_view entryName(std::string_view alias, NameBuffer& buffer) {
  return upperCasedInto(alias, buffer);
}

// FNV-1a over the name's bytes.
std::uint32_t hashOf(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

inline std::size_t AliasRegistry::slotOf(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) {
    const AliasEntry& held = entries_[slots_[slot] - 1];
    if (held.hash == hash && held.name == name) break;
    slot = (slot + 1) & mask;
  }
  return slot;
}

void AliasRegistry::grow() {
  core::Vector<std::size_t> slots(slots_.empty() ? 16 : slots_.size() * 2, 0);
  slots_.swap(slots);
  // The names are all different: each entry takes the first empty slot from
  // its hash on.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = i + 1;
  }
}

std::size_t AliasRegistry::lookUp(std::string_view alias) {
  NameBuffer buffer;
  const std::string_view name = entryName(alias, buffer);
  const std::uint32_t hash = hashOf(name);
  if (slots_.empty()) grow();
  std::size_t slot = slotOf(name, hash);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  // The new entry keeps at most half of the slots taken.
  if (2 * (entries_.size() + 1) > slots_.size()) {
    grow();
    slot = slotOf(name, hash);
  }
  // The entry is made in its place, its name written there once.
  entries_.emplace_back(name, hash);
  slots_[slot] = entries_.size();
  return entries_.size() - 1;
}

std::optional<std::size_t> AliasRegistry::find(std::string_view alias) const {
  if (slots_.empty()) return std::nullopt;
  NameBuffer buffer;
  const std::string_view name = entryName(alias, buffer);
  const std::size_t slot = slotOf(name, hashOf(name));
  if (slots_[slot] == 0) return std::nullopt;
  return slots_[slot] - 1;
}

void AliasRegistry::clear() {
  core::Vector<AliasEntry>().swap(entries_);
  core::Vector<std::size_t>().swap(slots_);
}

}  // namespace qn::tables
