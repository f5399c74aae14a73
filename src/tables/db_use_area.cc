#include <string_view>

#include "errors/launcher.h"
#include "tables/commands.h"
#include "tables/driver_registry.h"
#include "tables/names.h"
#include "tables/open_info.h"
#include "tables/table_driver.h"
#include "tables/work_area_list.h"

namespace qn::tables {

core::Value DBUSEAREA(core::Args args) {
  constexpr const char* kOperation = "DBUSEAREA";
  WorkAreaList& areas = workAreas();

  const core::Value& newArea = core::arg(args, 0);
  if (newArea.isLogical() && newArea.asLogical()) {
    areas.selectFirstFree();
  } else if (areas.current() != nullptr) {
    areas.releaseCurrent();
  }

  core::String driverName = commandDriverName(core::arg(args, 1));

  const core::Value& file = core::arg(args, 2);
  if (!core::isNonEmptyText(file)) {
    errors::raiseDbCmdError(1, 1005, nullptr, kOperation);
    return core::Value();
  }
  const NameParts parts = splitFileName(file.asText());

  const core::Value& aliasArg = core::arg(args, 3);
  const bool aliasGiven = core::isNonEmptyText(aliasArg);
  const std::string_view alias =
      firstChars(aliasGiven ? aliasArg.asText() : parts.base, kAliasTextLength);
  if (aliasGiven && isRefusedAlias(alias)) {
    errors::raiseDbCmdError(18, 1011, nullptr, kOperation);
    return core::Value();
  }
  // A name such as "data\" gives no base name to take the alias from.
  if (alias.empty()) {
    errors::raiseDbCmdError(1, 1005, nullptr, kOperation);
    return core::Value();
  }

  if (!areas.insertArea(driverName)) {
    errors::raiseDbCmdError(1, 1015, nullptr, kOperation);
    return core::Value();
  }
  WorkArea& area = *areas.current();
  const TableDriver& driver = tableOf(area);

  std::string_view extension;
  driver.info(area, InfoCode::kTableExtension, &extension);
  const core::String fileName = withDefaultExtension(file.asText(), parts.hasExtension, extension);

  const core::Value& shared = core::arg(args, 4);
  const core::Value& readOnly = core::arg(args, 5);
  OpenInfo info;
  info.area = areas.currentNumber();
  info.fileName = fileName;
  info.alias = alias;
  info.shared = shared.isLogical() ? shared.asLogical() : !tableSettings().exclusive;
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
