/*
 * Closes the work areas at shutdown, repeating the step until runShutdownStep returns true.
 */
#include "tables/tables_scope.h"

#include "errors/launcher.h"

QN_DEFINE_INSTALLED(qn::tables::TablesScope);

namespace qn::tables {

void TablesScope::closeAreas() {
  while (!errors::runShutdownStep(context_.errors, [this] { workAreas_.closeAll(); })) {
  }
}

}  // namespace qn::tables
