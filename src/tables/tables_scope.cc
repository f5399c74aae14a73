#include "tables/tables_scope.h"

#include "tables/commands.h"

QN_DEFINE_INSTALLED(qn::tables::TablesScope);

namespace qn::tables {
namespace {

TablesScope& scope() {
  return platform::Installed<TablesScope>::get();
}

}  // namespace

files::FileLayer& tableFiles() {
  return scope().files();
}

platform::Platform& tablePlatform() {
  return scope().platform();
}

TableSettings& tableSettings() {
  return scope().settings();
}

void resetSettings() {
  tableSettings() = TableSettings();
}

WorkAreaList& workAreas() {
  return scope().workAreas();
}

DriverRegistry& driverRegistry() {
  return scope().drivers();
}

AliasRegistry& aliasRegistry() {
  return scope().aliases();
}

void releaseRun(core::CoreScope& core, errors::ErrorScope& errors, TablesScope& tables) {
  while (!errors::runShutdownStep(&closeAllAreas)) {
  }
  errors::runShutdownStep(&releaseDrivers);
  errors.hook().reset();
  tables.aliases().clear();
  core.procedures().clear();
  tables.settings() = TableSettings();
  errors.callTrace().clear();
}

}  // namespace qn::tables
