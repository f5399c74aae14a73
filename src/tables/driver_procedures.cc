/*
 * Lets calls with argument lists register a driver or swap the default driver name in the scope's
 * registry. The setters clean the name the same way and return the earlier default, whether or not
 * it changes.
 */
#include "tables/driver_procedures.h"

#include <cstdint>

#include "errors/launcher.h"
#include "tables/driver_registry.h"
#include "tables/names.h"
#include "tables/table_driver.h"
#include "tables/tables_scope.h"

namespace qn::tables {
namespace {

// A registry operation's name argument: a text of length 1 or more, upper-
// cased and cut; empty otherwise.
core::String nameArgument(const core::Value& argument) {
  if (!core::isNonEmptyText(argument)) return core::String();
  return upperCased(argument.asText(), kDriverNameLength);
}

core::Value setDefaultChecked(TablesScope& tables, core::Args args, const char* operation) {
  DriverRegistry& registry = tables.drivers();
  // Taken before any change, because defaultName() is a view of the string that setDefaultName
  // replaces.
  core::Value previous = core::Value::text(registry.defaultName());
  core::String name = nameArgument(core::arg(args, 0));
  if (!name.empty()) {
    // find matches exactly, so it needs the upper-cased, cut name: "dbfcdx" is looked up as
    // "DBFCDX".
    if (!registry.find(name)) {
      errors::raiseDbCmdError(tables.context().errors, Codes::kArgumentError,
                              Codes::kSubDriverFailed, nullptr, operation);
    } else {
      registry.setDefaultName(name);
    }
  }
  return previous;
}

}  // namespace

core::Value RDDREGISTER(TablesScope& tables, core::Args args) {
  const core::Value& name = core::arg(args, 0);
  if (!core::isNonEmptyText(name)) return core::Value();
  std::int64_t kind = core::arg(args, 1).asInteger();
  // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
  auto stored = static_cast<std::uint16_t>(static_cast<std::uint64_t>(kind) & 0xFFFF);
  // A name already registered is no failure: the first entry stays, with its kind.
  if (tables.drivers().add(name.asText(), stored) == DriverRegistry::Registration::kFailed)
    errors::errorInternal(tables.context().errors, errors::kRddFailed);
  return core::Value();
}

core::Value RDDSETDEFAULT__(TablesScope& tables, core::Args args) {
  DriverRegistry& registry = tables.drivers();
  core::Value previous = core::Value::text(registry.defaultName());
  // An empty name needs no test here, since setDefaultName ignores it.
  registry.setDefaultName(nameArgument(core::arg(args, 0)));
  return previous;
}

core::Value RDDSETDEFAULT(TablesScope& tables, core::Args args) {
  return setDefaultChecked(tables, args, "RDDSETDEFAULT");
}

core::Value DBSETDRIVER(TablesScope& tables, core::Args args) {
  return setDefaultChecked(tables, args, "DBSETDRIVER");
}

}  // namespace qn::tables
