// Test support: the layers up to the table layer as a test builds them, in
// start-up order: the error layer's stack (with the program's shutdown path,
// which unwinds to the caller of the command) and the table layer over its
// file layer and its FaultPlatform.
#pragma once

#include "errors/error_test_stack.h"
#include "errors/launcher.h"
#include "tables/tables_scope.h"

namespace qn::tables::testing {

struct TableTestStack : errors::testing::ErrorTestStack {
  TableTestStack() : ErrorTestStack(&errors::unwindToShutdown) {}

  // Gives back the state of every layer as the runtime's shutdown does.
  void release() { releaseLayers(tables, errors, core); }

  TablesScope tables{files.layer(), fault, errors, core.procedures()};
};

}  // namespace qn::tables::testing
