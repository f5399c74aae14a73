#include "tables/driver_registry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "tables/names.h"

namespace qn::tables {
namespace {

constexpr std::string_view kProviderSuffix = "_GETFUNCTABLE";

}  // namespace

DriverRegistry::Registration DriverRegistry::add(std::string_view name, std::uint16_t kind) {
  core::String upper = upperCased(name, kDriverNameLength);
  if (upper.empty()) return Registration::kEmptyName;
  if (find(upper)) return Registration::kAlreadyThere;

  // The provider's name is made in place: the driver's part is at most
  // kDriverNameLength characters, and the name is needed only for the look.
  std::array<char, kDriverNameLength + kProviderSuffix.size()> providerName;
  const std::size_t nameSize = std::min(upper.size(), kDriverNameLength);
  std::copy_n(upper.data(), nameSize, providerName.data());
  std::copy_n(kProviderSuffix.data(), kProviderSuffix.size(), providerName.data() + nameSize);
  TableProvider* provider = procedures_.find<TableProvider>(
      std::string_view(providerName.data(), nameSize + kProviderSuffix.size()));
  if (provider == nullptr) return Registration::kFailed;

  // The entry is made in its place, where the tables the provider links
  // (a derived driver's parent) stay; a refusing provider leaves nothing.
  Entries made;
  DriverEntry& entry = made.emplace_back();
  entry.name = std::move(upper);
  entry.kind = kind;
  if (!provider(*this, entry)) return Registration::kFailed;
  entries_.splice(entries_.end(), made);
  return Registration::kAdded;
}

std::optional<std::uint16_t> DriverRegistry::find(std::string_view name) const {
  if (findEntry(name) == nullptr) return std::nullopt;
  return lastNumber_;
}

const DriverEntry* DriverRegistry::findInList(std::string_view name) const {
  std::uint16_t number = 0;
  for (const DriverEntry& entry : entries_) {
    if (entry.name == name) {
      lastFound_ = &entry;
      lastNumber_ = number;
      return &entry;
    }
    ++number;
  }
  return nullptr;
}

void DriverRegistry::setDefaultName(std::string_view name) {
  if (name.empty()) return;
  defaultName_ = upperCased(name, kDriverNameLength);
}

void DriverRegistry::clear() {
  lastFound_ = nullptr;
  Entries().swap(entries_);
  core::String().swap(defaultName_);
}

std::string_view commandDriverName(const DriverRegistry& registry, const core::Value& argument,
                                   DriverNameBuffer& buffer) {
  if (core::isNonEmptyText(argument)) return upperCasedInto(argument.asText(), buffer);
  return registry.defaultName();
}

}  // namespace qn::tables
