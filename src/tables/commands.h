// The table commands the program calls, and the table subsystem's part in
// start-up and shutdown.
#pragma once

#include "core/procedure_table.h"
#include "core/value.h"

namespace qn::tables {

class TablesScope;

// Both commands work on the table layer `tables`.

// DBUSEAREA(new area, driver, file name, alias, shared, read-only): opens a
// table in a work area; every argument may be left out.
// - new area true: the lowest free area number is selected; otherwise the
//   table open in the current area is closed first.
// - driver: a text of length 1 or more (first 32 characters, upper-cased),
//   else the default driver name.
// - file name: a text of length 1 or more, else 1/1005 ("DBUSEAREA"). The
//   table extension is appended when the file part has none.
// - alias: the first 32 characters of a non-empty text, else of the file's
//   base name; a given one-character alias A to K, M, a digit or any
//   character below "A" is refused with 18/1011 ("DBUSEAREA"). A file name
//   whose file part is empty while no alias is given: 1/1005.
// - no registered driver of that name: 1/1015 ("DBUSEAREA").
// - shared: a logical, else shared exactly when the exclusive setting is off.
// - read-only: a logical, else false.
// The driver's open raises its own errors (an alias another area holds:
// 18/1011 with the alias as Operation; a file that cannot be opened: 21/1001;
// a damaged header or descriptors: 32/1012), and a failed open releases the
// new area. After a successful open the new area is current. Gives nothing.
// Runs in the caller's "DBUSEAREA" frame.
core::Value DBUSEAREA(TablesScope& tables, core::Args args);

// DBCREATE(file name, structure, driver, keep open, alias): makes a new,
// empty table file. The structure is a non-empty list of lists of at least
// four elements: name text, type text, length number, decimals number.
// - A bad file name, structure or element: 1/1014 ("DBCREATE"), nothing made;
//   so is a file name whose file part is empty while no alias is given.
// - keep open not a logical: a work area is borrowed at the lowest free
//   number and given back, and the current area number is as before; true:
//   the table stays open in the lowest free area, which becomes current;
//   false: the table open in the current area is closed, and the new one
//   stays open at the current area number.
// - alias: as for DBUSEAREA (18/1011 for a refused one-character alias); an
//   alias that an open work area holds is refused with 18/1011 before the
//   disk is touched.
// - no registered driver of that name, a structure the driver refuses (a
//   type other than C, D, L, M, N, an N wider than 20, a name of blanks,
//   more than 2046 fields, a record beyond 65535 bytes) or a file that could
//   not be made: 1/1015 ("DBCREATE"); a refused structure touches nothing.
// Gives true only when the table was made and reopened because keep open
// was a logical; false otherwise. Runs in the caller's "DBCREATE" frame.
core::Value DBCREATE(TablesScope& tables, core::Args args);

// Adds the drivers' table providers (DBF, DBFCDX, DELIM, SDF under
// "<NAME>_GETFUNCTABLE") to the program's procedure table `procedures`.
void addProcedures(core::ProcedureTable& procedures);

// The start-up registration in the registry of `tables`, in this order, through RDDREGISTER and
// __RDDSETDEFAULT: DBF (kind 1), DELIM (2), the default driver name "DBFCDX", SDF (2), DBF again
// (which does nothing), DBFCDX (1). Needs addProcedures first; a driver that fails to register ends
// the program with 9004.
void registerStartupDrivers(TablesScope& tables);

}  // namespace qn::tables
