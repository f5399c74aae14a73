#include <optional>
#include <string_view>

#include "errors/launcher.h"
#include "tables/commands.h"
#include "tables/driver_registry.h"
#include "tables/open_info.h"
#include "tables/table_command.h"
#include "tables/table_driver.h"
#include "tables/table_settings.h"
#include "tables/tables_scope.h"
#include "tables/work_area_list.h"

namespace qn::tables {

core::Value DBUSEAREA(TablesScope& tables, core::Args args) {
  constexpr const char* kOperation = "DBUSEAREA";
  TableContext& context = tables.context();
  WorkAreaList& areas = tables.workAreas();

  const core::Value& newArea = core::arg(args, 0);
  selectCommandArea(areas, newArea.isLogical() && newArea.asLogical());

  DriverNameBuffer driverNameBuffer;
  const std::string_view driverName =
      commandDriverName(context.drivers, core::arg(args, 1), driverNameBuffer);

  const core::Value& file = core::arg(args, 2);
  const CommandName name = checkCommandName(file, core::arg(args, 3));
  if (name.fault != CommandName::Fault::kNone) {
    if (name.fault == CommandName::Fault::kRefusedAlias) {
      errors::raiseDbCmdError(context.errors, Codes::kAliasInUse, Codes::kSubAlias, nullptr,
                              kOperation);
    } else {
      errors::raiseDbCmdError(context.errors, Codes::kArgumentError, Codes::kSubUseAreaArgument,
                              nullptr, kOperation);
    }
    return core::Value();
  }

  FileNameBuffer fileNameBuffer;
  std::optional<CommandArea> made =
      insertCommandArea(areas, driverName, file.asText(), name.parts, fileNameBuffer);
  if (!made) {
    errors::raiseDbCmdError(context.errors, Codes::kArgumentError, Codes::kSubDriverFailed, nullptr,
                            kOperation);
    return core::Value();
  }
  WorkArea& area = made->area;
  const TableDriver& driver = *area.driver;
  const std::string_view fileName = made->fileName;

  const core::Value& shared = core::arg(args, 4);
  const core::Value& readOnly = core::arg(args, 5);
  OpenInfo info;
  info.area = areas.currentNumber();
  info.fileName = fileName;
  info.alias = name.alias;
  info.shared = shared.isLogical() ? shared.asLogical() : !context.settings.exclusive;
  info.readOnly = readOnly.isLogical() && readOnly.asLogical();

  area.number = areas.currentNumber();
  // A failed open is cleaned up here and only here: the area, its alias
  // binding and whatever files the driver opened belong to the area this
  // command inserted, and releasing it closes them all at once. The driver's
  // open leaves a failed area as it stands, so no close runs twice, and a
  // failure that ends the run (the hook's quit) leaves the area for the
  // shutdown's closeAll in the same way.
  if (!driver.open(area, info)) areas.releaseCurrent();
  return core::Value();
}

}  // namespace qn::tables
