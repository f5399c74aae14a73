// DELIM and SDF: the transfer drivers (kind 2). They register with the
// generic base table and their own names; a table cannot be made or opened
// with them.
#pragma once

#include "tables/table_driver.h"

namespace qn::tables {

struct DriverEntry;
class DriverRegistry;

// The providers registered as "DELIM_GETFUNCTABLE" and "SDF_GETFUNCTABLE".
// Always succeed.
bool DELIM_GETFUNCTABLE(const DriverRegistry& registry, DriverEntry& entry);
bool SDF_GETFUNCTABLE(const DriverRegistry& registry, DriverEntry& entry);

}  // namespace qn::tables
