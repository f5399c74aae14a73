#include "tables/alias_registry.h"

#include <utility>

#include "tables/names.h"

namespace qn::tables {

std::size_t AliasRegistry::lookUp(std::string_view alias) {
  core::String name = upperCased(alias, kAliasNameLength);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  entries_.push_back(AliasEntry{std::move(name), 0});
  return entries_.size() - 1;
}

std::optional<std::size_t> AliasRegistry::find(std::string_view alias) const {
  core::String name = upperCased(alias, kAliasNameLength);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  return std::nullopt;
}

void AliasRegistry::clear() {
  core::Vector<AliasEntry>().swap(entries_);
}

}  // namespace qn::tables
