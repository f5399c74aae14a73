#include "tables/tables_scope.h"

#include "tables/commands.h"
#include "tables/table_settings.h"

namespace qn::tables {

TablesScope::TablesScope(platform::Platform& platform, errors::ShutdownPath shutdownPath)
    : errors_(platform, shutdownPath) {
  resetSettings();
}

TablesScope::~TablesScope() {
  release();
}

void TablesScope::release() {
  while (!errors::runShutdownStep(&closeAllAreas)) {
  }
  errors::runShutdownStep(&releaseDrivers);
  releaseAliases();
  resetSettings();
  errors_.release();
}

}  // namespace qn::tables
