#include "tables/table_command.h"

#include "tables/table_driver.h"

namespace qn::tables {

CommandName checkCommandName(const core::Value& file, const core::Value& aliasArg) {
  CommandName name;
  if (!core::isNonEmptyText(file)) {
    name.fault = CommandName::Fault::kBadName;
    return name;
  }
  name.parts = splitFileName(file.asText());
  const bool aliasGiven = core::isNonEmptyText(aliasArg);
  name.alias = firstChars(aliasGiven ? aliasArg.asText() : name.parts.base, kAliasTextLength);
  if (aliasGiven && isRefusedAlias(name.alias)) {
    name.fault = CommandName::Fault::kRefusedAlias;
  } else if (name.alias.empty()) {
    name.fault = CommandName::Fault::kBadName;
  }
  return name;
}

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
  std::string_view extension;
  area.driver->info(area, InfoCode::kTableExtension, &extension);
  return CommandArea{area, withDefaultExtension(file, parts.hasExtension, extension, buffer)};
}

}  // namespace qn::tables
