#include "tables/tables_scope.h"

#include "errors/launcher.h"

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

WorkAreaList& workAreas() {
  return scope().workAreas();
}

DriverRegistry& driverRegistry() {
  return scope().drivers();
}

AliasRegistry& aliasRegistry() {
  return scope().aliases();
}

void TablesScope::closeAreas() {
  while (!errors::runShutdownStep([this] { workAreas_.closeAll(); })) {
  }
}

}  // namespace qn::tables
