// The procedures that register drivers and set the default driver name in
// the registry of the TablesScope they are handed.
#pragma once

#include "core/value.h"

namespace qn::tables {

class TablesScope;

// RDDREGISTER(name, kind): registers a driver; the kind is a whole number,
// 0 when left out. A registration that fails ends the program with the
// unrecoverable error 9004. Gives nothing.
core::Value RDDREGISTER(TablesScope& tables, core::Args args);

// __RDDSETDEFAULT(name): gives the default name as it was, then sets it to
// a non-empty text argument (upper-cased, first 32 characters) without
// checking that such a driver is registered.
core::Value RDDSETDEFAULT__(TablesScope& tables, core::Args args);

// RDDSETDEFAULT(name) and DBSETDRIVER(name): give the default name as it
// was, and set it only when a driver of that name is registered; a
// non-empty name of no registered driver raises 1/1015 with the command's
// name as Operation and keeps the default.
core::Value RDDSETDEFAULT(TablesScope& tables, core::Args args);
core::Value DBSETDRIVER(TablesScope& tables, core::Args args);

}  // namespace qn::tables
