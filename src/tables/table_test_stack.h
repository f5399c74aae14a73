// Test support: the layers up to the table layer as a test builds them, in
// start-up order: the error layer's stack (with the program's shutdown path,
// which unwinds to the caller of the command) and the table layer over its
// file layer and its FaultPlatform. Below it, the installed scope's parts
// for the test code that is not handed the scope.
#pragma once

#include "errors/error_test_stack.h"
#include "errors/launcher.h"
#include "tables/tables_scope.h"

namespace qn::tables::testing {

struct TableTestStack : errors::testing::ErrorTestStack {
  TableTestStack() : ErrorTestStack(&errors::unwindToShutdown) {}

  // Gives back the state of every layer, the top one first: the work areas
  // (closed while the hook is still in), the drivers, the alias names and
  // the settings, then the hook and the call trace, then the procedures.
  void release() {
    tables.closeAreas();
    tables.releaseDrivers();
    tables.releaseAliases();
    tables.releaseSettings();
    errors.releaseHook();
    errors.releaseCallTrace();
    core.releaseProcedures();
  }

  TablesScope tables{files.layer(), fault, errors, core.procedures()};
};

}  // namespace qn::tables::testing

namespace qn::tables {
inline TablesScope& installedTables() {
  return platform::Installed<TablesScope>::get();
}
inline WorkAreaList& workAreas() {
  return installedTables().workAreas();
}
inline DriverRegistry& driverRegistry() {
  return installedTables().drivers();
}
inline AliasRegistry& aliasRegistry() {
  return installedTables().aliases();
}
inline TableSettings& tableSettings() {
  return installedTables().settings();
}
}  // namespace qn::tables
