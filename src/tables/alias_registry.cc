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
std::size_t hashOf(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::size_t AliasRegistry::slotOf(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hashOf(name) & mask;
  while (slots_[slot] != 0 && entries_[slots_[slot] - 1].name != name) slot = (slot + 1) & mask;
  return slot;
}

void AliasRegistry::grow() {
  core::Vector<std::size_t> slots(slots_.empty() ? 16 : slots_.size() * 2, 0);
  slots_.swap(slots);
  for (std::size_t i = 0; i < entries_.size(); ++i) slots_[slotOf(entries_[i].name)] = i + 1;
}

std::size_t AliasRegistry::lookUp(std::string_view alias) {
  NameBuffer buffer;
  const std::string_view name = entryName(alias, buffer);
  if (slots_.empty()) grow();
  std::size_t slot = slotOf(name);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  // The new entry keeps at most half of the slots taken.
  if (2 * (entries_.size() + 1) > slots_.size()) {
    grow();
    slot = slotOf(name);
  }
  entries_.push_back(AliasEntry{core::toString(name), 0});
  slots_[slot] = entries_.size();
  return entries_.size() - 1;
}

std::optional<std::size_t> AliasRegistry::find(std::string_view alias) const {
  if (slots_.empty()) return std::nullopt;
  NameBuffer buffer;
  const std::size_t slot = slotOf(entryName(alias, buffer));
  if (slots_[slot] == 0) return std::nullopt;
  return slots_[slot] - 1;
}

void AliasRegistry::clear() {
  core::Vector<AliasEntry>().swap(entries_);
  core::Vector<std::size_t>().swap(slots_);
}

}  // namespace qn::tables
