#include "tables/driver_registry.h"

#include <utility>

#include "core/procedure_table.h"
#include "errors/launcher.h"
#include "tables/names.h"

namespace qn::tables {
namespace {

constexpr std::string_view kProviderSuffix = "_GETFUNCTABLE";

// A registry operation's name argument: a text of length 1 or more, upper-
// cased and cut; empty otherwise.
core::String nameArgument(const core::Value& argument) {
  if (!core::isNonEmptyText(argument)) return core::String();
  return upperCased(argument.asText(), kDriverNameLength);
}

core::Value setDefaultChecked(core::Args args, const char* operation) {
  DriverRegistry& registry = driverRegistry();
  core::Value previous = core::Value::text(registry.defaultName());
  core::String name = nameArgument(core::arg(args, 0));
  if (!name.empty()) {
    if (!registry.find(name)) {
      errors::raiseDbCmdError(Codes::kArgumentError, Codes::kSubDriverFailed, nullptr, operation);
    } else {
      registry.setDefaultName(name);
    }
  }
  return previous;
}

}  // namespace

DriverRegistry::Registration DriverRegistry::add(std::string_view name, std::uint16_t kind) {
  core::String upper = upperCased(name, kDriverNameLength);
  if (upper.empty()) return Registration::kEmptyName;
  if (find(upper)) return Registration::kAlreadyThere;

  core::String providerName = upper;
  providerName.append(kProviderSuffix);
  TableProvider* provider = core::procedures().find<TableProvider>(providerName);
  if (provider == nullptr) return Registration::kFailed;

  DriverEntry entry;
  entry.name = std::move(upper);
  entry.kind = kind;
  if (!provider(entry)) return Registration::kFailed;
  entries_.push_back(std::move(entry));
  return Registration::kAdded;
}

std::optional<std::uint16_t> DriverRegistry::find(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<std::uint16_t>(i);
  return std::nullopt;
}

void DriverRegistry::setDefaultName(std::string_view name) {
  if (name.empty()) return;
  defaultName_ = upperCased(name, kDriverNameLength);
}

void DriverRegistry::clear() {
  core::Vector<DriverEntry>().swap(entries_);
  core::String().swap(defaultName_);
}

core::String commandDriverName(const core::Value& argument) {
  if (core::isNonEmptyText(argument)) return upperCased(argument.asText(), kDriverNameLength);
  return core::toString(driverRegistry().defaultName());
}

core::Value RDDREGISTER(core::Args args) {
  const core::Value& name = core::arg(args, 0);
  if (!core::isNonEmptyText(name)) return core::Value();
  std::int64_t kind = core::arg(args, 1).asInteger();
  auto stored = static_cast<std::uint16_t>(static_cast<std::uint64_t>(kind) & 0xFFFF);
  if (driverRegistry().add(name.asText(), stored) == DriverRegistry::Registration::kFailed)
    errors::errorInternal(errors::kRddFailed);
  return core::Value();
}

core::Value RDDSETDEFAULT__(core::Args args) {
  DriverRegistry& registry = driverRegistry();
  core::Value previous = core::Value::text(registry.defaultName());
  registry.setDefaultName(nameArgument(core::arg(args, 0)));
  return previous;
}

core::Value RDDSETDEFAULT(core::Args args) {
  return setDefaultChecked(args, "RDDSETDEFAULT");
}

core::Value DBSETDRIVER(core::Args args) {
  return setDefaultChecked(args, "DBSETDRIVER");
}

}  // namespace qn::tables
