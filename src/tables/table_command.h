// The preparation that DBCREATE and DBUSEAREA share: the file name and alias
// they were given, checked and split; the work area they work in; and the new
// area of the driver they name, with its data file name.
#pragma once

#include <optional>
#include <string_view>

#include "core/value.h"
#include "tables/names.h"
#include "tables/work_area.h"
#include "tables/work_area_list.h"

namespace qn::tables {

// The file name and alias a command was given.
struct CommandName {
  enum class Fault {
    kNone,
    // The file name is not a text of length 1 or more, or its file part is
    // empty ("data\") while no alias is given, so there is no alias to take.
    kBadName,
    // A given one-character alias that the commands refuse (isRefusedAlias).
    kRefusedAlias,
  };
  Fault fault = Fault::kNone;
  NameParts parts;  // of the file name; empty parts when it is not a text
  // The first 32 characters of the alias argument when it is a text of
  // length 1 or more, else of the base name, letter case kept. An alias
  // taken from the base name is never refused.
  std::string_view alias;
};
// Both point into the arguments, which must outlive the result. Kept beside
// the two commands, which use the parts where they stand.
[[gnu::always_inline]] inline CommandName checkCommandName(const core::Value& file,
                                                           const core::Value& aliasArg) {
  using Fault = CommandName::Fault;
  if (!core::isNonEmptyText(file)) return {Fault::kBadName, NameParts(), std::string_view()};
  // Made whole at the end, from parts that the compiler may keep apart.
  const NameParts parts = splitFileName(file.asText());
  const bool aliasGiven = core::isNonEmptyText(aliasArg);
  const std::string_view alias =
      firstChars(aliasGiven ? aliasArg.asText() : parts.base, kAliasTextLength);
  Fault fault = Fault::kNone;
  if (aliasGiven && isRefusedAlias(alias)) {
    fault = Fault::kRefusedAlias;
  } else if (alias.empty()) {
    fault = Fault::kBadName;
  }
  return {fault, parts, alias};
}

// The area a command works in: with `firstFree` the lowest free area number
// is selected; otherwise the table open in the current area is closed.
void selectCommandArea(WorkAreaList& areas, bool firstFree);

// A new current area of the driver `driverName` (insertArea), and the data
// file name: `file` (whose parts are `parts`) with the driver's table
// extension, written into `buffer`, when its file part has none. Nothing
// when no driver of that name is registered.
struct CommandArea {
  WorkArea& area;
  std::string_view fileName;  // in the buffer, or a part of `file`
};
std::optional<CommandArea> insertCommandArea(WorkAreaList& areas, std::string_view driverName,
                                             std::string_view file, const NameParts& parts,
                                             FileNameBuffer& buffer);

}  // namespace qn::tables
