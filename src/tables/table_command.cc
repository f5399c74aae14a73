#include "tables/table_command.h"

#include "tables/table_driver.h"

namespace qn::tables {

void selectCommandArea(WorkAreaList& areas, bool firstFree) {
  if (firstFree) {
    areas.selectFirstFree();
  } else if (areas.current() != nullptr) {
    areas.releaseCurrent();
  }
}

std::optional<CommandArea> insertCommandArea(WorkAreaList& areas, std::string_view driverName,
                                             std::string_view file, const NameParts& parts,
                                             FileNameBuffer& buffer) {
  if (!areas.insertArea(driverName)) return std::nullopt;
  WorkArea& area = *areas.current();
  // The driver is asked for its table extension only for a name that needs
  // it.
  std::string_view extension;
  if (!parts.hasExtension) area.driver->info(area, InfoCode::kTableExtension, &extension);
  return CommandArea{area, withDefaultExtension(file, parts.hasExtension, extension, buffer)};
}

}  // namespace qn::tables
