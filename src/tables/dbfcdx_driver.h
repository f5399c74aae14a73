// The DBFCDX table driver, derived from DBF: its own header reader and
// writer (memo tables have version 0xF5) and its own ".fpt" memo file. It
// opens no index file, so there are no index orders to drop on close, and
// its close is DBF's. For a structure without memo fields it writes the same
// file as DBF.
#pragma once

#include "tables/table_driver.h"

namespace qn::tables {

struct DriverEntry;
class DriverRegistry;

// The provider registered as "DBFCDX_GETFUNCTABLE": keeps a copy of the
// registered DBF table as the entry's parent, fills the entry's operations
// from it and puts in the DBFCDX ones. Fails when DBF is not registered.
bool DBFCDX_GETFUNCTABLE(const DriverRegistry& registry, DriverEntry& entry);

}  // namespace qn::tables
