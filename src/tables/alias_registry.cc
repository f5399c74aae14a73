#include "tables/alias_registry.h"

#include <array>
#include <cstdint>
#include <new>
#include <utility>

#include "core/copy_few.h"
#include "tables/names.h"

namespace qn::tables {
namespace {

// The hash of an entry's name, from its characters taken eight at a time as
// words (the last with 0x00 after its characters) and its length: a
// multiplication mixes each word into the high half, which the hash keeps.
constexpr std::uint64_t kHashSeed = 0x9E3779B97F4A7C15u;
constexpr std::uint64_t kHashFactor = 0xFF51AFD7ED558CCDu;
std::uint64_t mixWord(std::uint64_t h, std::uint64_t word) {
  return (h ^ word) * kHashFactor;
}
std::uint32_t finishHash(std::uint64_t h, std::size_t length) {
  return static_cast<std::uint32_t>(mixWord(h, length) >> 32);
}
// The hash of a name of `size` characters, at most eight, that `word`
// holds with 0x00 after them: hashOf's, in one step.
std::uint32_t hashOfWord(std::uint64_t word, std::size_t size) {
  return finishHash(size == 0 ? kHashSeed : mixWord(kHashSeed, word), size);
}
std::uint32_t hashOf(std::string_view name) {
  std::uint64_t h = kHashSeed;
  for (std::size_t at = 0; at < name.size(); at += core::kWordChars)
    h = mixWord(h, core::wordOfFew(name.substr(at, core::kWordChars)));
  return finishHash(h, name.size());
}

// The buffer a name of more than eight characters is upper-cased and cut
// into, so that a look-up of an alias already held allocates nothing.
using NameBuffer = std::array<char, kAliasNameLength>;

}  // namespace

template <class Same>
inline std::size_t AliasRegistry::slotWhere(std::uint32_t hash, Same same) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) {
    const AliasEntry& held = entries_[slots_[slot] - 1];
    if (held.hash == hash && same(held.name)) break;
    slot = (slot + 1) & mask;
  }
  return slot;
}

inline std::size_t AliasRegistry::slotOf(std::string_view name, std::uint32_t hash) const {
  const char* const store = longNames_.data();
  return slotWhere(hash, [name, store](const AliasName& held) {
    return held.size() == name.size() && sameName(held.view(store), name);
  });
}

inline std::size_t AliasRegistry::slotOfWord(std::size_t size, std::uint64_t word,
                                             std::uint32_t hash) const {
  return slotWhere(hash, [size, word](const AliasName& held) { return held.isWord(size, word); });
}

// An entry takes two words, its name's last byte shared with the members
// after it.
static_assert(sizeof(AliasEntry) <= 2 * sizeof(std::uint64_t));

void AliasRegistry::grow() {
  // Slots beyond 2^32 would hold indexes that a slot cannot: as much memory
  // as that is taken for none to be had.
  constexpr std::uint64_t kMostSlots = std::uint64_t{1} << 32;
  if (slots_.size() >= kMostSlots / 2) throw std::bad_alloc();
  core::Vector<std::uint32_t> slots(slots_.empty() ? 16 : slots_.size() * 2, 0);
  slots_.swap(slots);
  // The names are all different: each entry takes the first empty slot from
  // its hash on.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

template <class Make, class Again>
inline std::size_t AliasRegistry::add(std::size_t slot, std::uint32_t hash, Make make,
                                      Again again) {
  // The new entry keeps at most half of the slots taken.
  const std::size_t index = entries_.size();
  if (2 * (index + 1) > slots_.size()) {
    grow();
    slot = again();
  }
  // The entry is made in its place, its name written there once.
  make(hash);
  slots_[slot] = static_cast<std::uint32_t>(index + 1);
  return index;
}

std::size_t AliasRegistry::lookUp(std::string_view alias) {
  if (slots_.empty()) grow();
  // A name of one word, as aliases mostly are, is upper-cased, hashed,
  // compared and placed as that word.
  if (alias.size() <= core::kWordChars) {
    const std::size_t size = alias.size();
    const std::uint64_t word = upperCasedWord(alias);
    const std::uint32_t hash = hashOfWord(word, size);
    const std::size_t slot = slotOfWord(size, word, hash);
    if (slots_[slot] != 0) return slots_[slot] - 1;
    return add(
        slot, hash, [&](std::uint32_t h) { entries_.emplace_back(AliasName(size, word), h); },
        [&] { return slotOfWord(size, word, hash); });
  }
  NameBuffer buffer;
  const std::string_view name = upperCasedInto(alias, buffer);
  const std::uint32_t hash = hashOf(name);
  const std::size_t slot = slotOf(name, hash);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  return add(
      slot, hash,
      [&](std::uint32_t h) {
        // The characters go to the store first: should the entry not be
        // had, they are only characters that no entry names.
        const std::size_t offset = longNames_.size();
        if (offset > UINT32_MAX - name.size()) throw std::bad_alloc();
        longNames_.insert(longNames_.end(), name.begin(), name.end());
        entries_.emplace_back(AliasName::stored(name.size(), static_cast<std::uint32_t>(offset)),
                              h);
      },
      [&] { return slotOf(name, hash); });
}

std::optional<std::size_t> AliasRegistry::find(std::string_view alias) const {
  if (slots_.empty()) return std::nullopt;
  std::size_t slot;
  if (alias.size() <= core::kWordChars) {
    const std::uint64_t word = upperCasedWord(alias);
    slot = slotOfWord(alias.size(), word, hashOfWord(word, alias.size()));
  } else {
    NameBuffer buffer;
    const std::string_view name = upperCasedInto(alias, buffer);
    slot = slotOf(name, hashOf(name));
  }
  if (slots_[slot] == 0) return std::nullopt;
  return slots_[slot] - 1;
}

void AliasRegistry::clear() {
  core::Vector<AliasEntry>().swap(entries_);
  core::Vector<char>().swap(longNames_);
  core::Vector<std::uint32_t>().swap(slots_);
}

}  // namespace qn::tables
