/*
 * Runs the table layer's part of shutdown and orders it among the other layers' releases.
 */
#include "tables/tables_scope.h"

#include "errors/launcher.h"

namespace qn::tables {

void TablesScope::closeAreas() {
  // Repeats until closeAll finishes; an interrupted close has already shortened the list.
  while (!errors::runShutdownStep(context_.errors, [this] { workAreas_.closeAll(); })) {
  }
}

void releaseLayers(TablesScope& tables, errors::ErrorScope& errors, core::CoreScope& core) {
  tables.closeAreas();
  tables.releaseDrivers();
  errors.releaseHook();
  tables.releaseAliases();
  core.releaseProcedures();
  tables.releaseSettings();
  errors.releaseCallTrace();
}

}  // namespace qn::tables
