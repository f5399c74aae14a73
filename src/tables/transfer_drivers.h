// DELIM and SDF: the transfer drivers (kind 2). They register with the
// generic base table and their own names; a table cannot be made or opened
// with them.
#pragma once

#include "tables/table_driver.h"

namespace qn::tables {

// The providers registered as "DELIM_GETFUNCTABLE" and "SDF_GETFUNCTABLE".
// Always succeed.
bool DELIM_GETFUNCTABLE(TableDriver& table);
bool SDF_GETFUNCTABLE(TableDriver& table);

}  // namespace qn::tables
