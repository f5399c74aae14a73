#include <optional>
#include <string_view>

#include "errors/launcher.h"
#include "tables/alias_registry.h"
#include "tables/commands.h"
#include "tables/driver_registry.h"
#include "tables/open_info.h"
#include "tables/table_command.h"
#include "tables/table_driver.h"
#include "tables/table_settings.h"
#include "tables/tables_scope.h"
#include "tables/work_area_list.h"

namespace qn::tables {
namespace {

constexpr const char* kOperation = "DBCREATE";

// Every element a list of at least four: name text, type text, length
// number, decimals number.
bool isStructure(const core::Value& structure) {
  if (!structure.isList() || structure.asList().empty()) return false;
  for (const core::Value& element : structure.asList()) {
    if (!element.isList()) return false;
    const core::List& items = element.asList();
    if (items.size() < 4) return false;
    if (!items[0].isText() || !items[1].isText()) return false;
    if (!items[2].isNumber() || !items[3].isNumber()) return false;
  }
  return true;
}

core::Value fail(TableContext& context, std::uint16_t genCode, std::uint16_t subCode) {
  errors::raiseDbCmdError(context.errors, genCode, subCode, nullptr, kOperation);
  return core::Value::logical(false);
}

// Binds `alias` to the new current area. An alias that an open area holds is
// refused, as an open would refuse it, and the area released: binding it
// here would leave that area's alias naming no area once the new table
// closes.
bool bindAlias(WorkAreaList& areas, WorkArea& area, std::string_view alias) {
  AliasRegistry& aliases = area.context->aliases;
  const std::size_t entry = aliases.lookUp(alias);
  if (aliases.entry(entry).area != 0) {
    areas.releaseCurrent();
    return false;
  }
  area.alias = entry;
  aliases.entry(entry).area = areas.currentNumber();
  area.number = areas.currentNumber();
  return true;
}

// The field list, then the new file; the area is released when the driver
// refuses the structure or could not make the file.
bool makeTable(WorkAreaList& areas, WorkArea& area, const core::List& structure,
               const OpenInfo& info) {
  const TableDriver& driver = *area.driver;
  if (driver.createFields(area, structure) && driver.create(area, info)) return true;
  areas.releaseCurrent();
  return false;
}

// Kept open: a fresh table state of the same driver at the same number opens
// the new file, exclusive as the setting says. A failed open releases the
// area. True when the table is open.
bool reopen(WorkAreaList& areas, WorkArea& area, OpenInfo info) {
  const TableDriver& driver = *area.driver;
  driver.close(area);
  driver.release(area);
  TableContext& context = *area.context;
  const std::uint16_t number = area.number;
  area = WorkArea();
  area.context = &context;
  area.driver = &driver;
  driver.newArea(area);
  area.number = number;
  info.shared = !context.settings.exclusive;
  if (driver.open(area, info)) return true;
  areas.releaseCurrent();
  return false;
}

}  // namespace

core::Value DBCREATE(TablesScope& tables, core::Args args) {
  TableContext& context = tables.context();
  WorkAreaList& areas = tables.workAreas();
  const core::Value& file = core::arg(args, 0);
  const core::Value& structure = core::arg(args, 1);

  // The arguments: a file name and a structure. A file part that is empty
  // ("data\") gives no alias when none is given, and no file worth making.
  const CommandName name = checkCommandName(file, core::arg(args, 4));
  if (name.fault == CommandName::Fault::kBadName || !isStructure(structure))
    return fail(context, Codes::kArgumentError, Codes::kSubCreateArgument);

  // The work area: the lowest free number, except that a table kept open
  // in the current area (false) first closes the table open there.
  const std::uint16_t remembered = areas.currentNumber();
  const core::Value& keepArg = core::arg(args, 3);
  const bool keepOpen = keepArg.isLogical();
  selectCommandArea(areas, !keepOpen || keepArg.asLogical());

  // The driver and the alias.
  DriverNameBuffer driverNameBuffer;
  const std::string_view driverName =
      commandDriverName(context.drivers, core::arg(args, 2), driverNameBuffer);
  if (name.fault == CommandName::Fault::kRefusedAlias)
    return fail(context, Codes::kAliasInUse, Codes::kSubAlias);

  // The new area, with the driver's table state and the data file name with
  // the driver's extension when it has none; an unknown driver fails.
  FileNameBuffer fileName;
  std::optional<CommandArea> made =
      insertCommandArea(areas, driverName, file.asText(), name.parts, fileName);
  if (!made) return fail(context, Codes::kArgumentError, Codes::kSubDriverFailed);
  WorkArea& area = made->area;
  if (!bindAlias(areas, area, name.alias))
    return fail(context, Codes::kAliasInUse, Codes::kSubAlias);

  OpenInfo info;
  info.area = areas.currentNumber();
  info.fileName = made->fileName;
  info.alias = name.alias;
  if (!makeTable(areas, area, structure.asList(), info))
    return fail(context, Codes::kArgumentError, Codes::kSubDriverFailed);

  // Not kept open: the table is closed and the area given back.
  if (!keepOpen) {
    areas.releaseCurrent();
    areas.selectNumber(remembered);
    return core::Value::logical(false);
  }
  return core::Value::logical(reopen(areas, area, info));
}

}  // namespace qn::tables
