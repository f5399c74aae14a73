/*
 * Each provider fills the entry with the generic driver table, then replaces the one operation
 * that reports the driver's name.
 */
#include "tables/transfer_drivers.h"

#include <string_view>

#include "tables/driver_registry.h"

namespace qn::tables {
namespace {

bool delimName(WorkArea&, std::string_view* name) {
  *name = "DELIM";
  return true;
}

bool sdfName(WorkArea&, std::string_view* name) {
  *name = "SDF";
  return true;
}

}  // namespace

bool DELIM_GETFUNCTABLE(const DriverRegistry&, DriverEntry& entry) {
  TableDriver& ops = entry.ops;
  // Must come before sysName is set, since it overwrites the whole table.
  ops = genericDriver();
  ops.sysName = delimName;
  return true;
}

bool SDF_GETFUNCTABLE(const DriverRegistry&, DriverEntry& entry) {
  TableDriver& ops = entry.ops;
  ops = genericDriver();
  ops.sysName = sdfName;
  return true;
}

}  // namespace qn::tables
