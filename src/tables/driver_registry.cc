/*
 * Keeps drivers in a list that grows only at its end, so a driver's number stays valid until the
 * list is cleared. Adding looks up a provider by a name built from the driver's and lets it fill
 * the new entry.
 */
#include "tables/driver_registry.h"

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

  core::String providerName = upper;
  providerName.append(kProviderSuffix);
  TableProvider* provider = procedures_.find<TableProvider>(providerName);
  if (provider == nullptr) return Registration::kFailed;

  // Built outside the list, so a failing provider leaves nothing behind and sees only the drivers
  // registered earlier.
  DriverEntry entry;
  entry.name = std::move(upper);
  entry.kind = kind;
  if (!provider(*this, entry)) return Registration::kFailed;
  entries_.push_back(std::move(entry));
  return Registration::kAdded;
}

std::optional<std::uint16_t> DriverRegistry::find(std::string_view name) const {
  // The comparison is exact, so callers upper-case and cut the name first.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<std::uint16_t>(i);
  return std::nullopt;
}

void DriverRegistry::setDefaultName(std::string_view name) {
  if (name.empty()) return;
  defaultName_ = upperCased(name, kDriverNameLength);
}

void DriverRegistry::clear() {
  // Swapping with an empty temporary frees the storage, which clear() would keep as capacity.
  core::Vector<DriverEntry>().swap(entries_);
  core::String().swap(defaultName_);
}

core::String commandDriverName(const DriverRegistry& registry, const core::Value& argument) {
  if (core::isNonEmptyText(argument)) return upperCased(argument.asText(), kDriverNameLength);
  return core::toString(registry.defaultName());
}

}  // namespace qn::tables
