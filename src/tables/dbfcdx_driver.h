// The DBFCDX table driver, derived from DBF: its own header reader and
// writer (memo tables have version 0xF5), its own ".fpt" memo file, and the
// index orders it drops on close (it never opens one). For a structure
// without memo fields it writes the same file as DBF.
#pragma once

#include "tables/table_driver.h"

namespace qn::tables {

// The provider registered as "DBFCDX_GETFUNCTABLE": fills `table` from a
// copy of the registered DBF table and puts in the DBFCDX operations. Fails
// when DBF is not registered.
bool DBFCDX_GETFUNCTABLE(TableDriver& table);

// Forgets the copy of the DBF table taken at registration (shutdown, with the
// other drivers).
void forgetDbfcdxParent();

}  // namespace qn::tables
