/*
 * Puts the drivers' providers into the procedure table under fixed names, then registers the
 * drivers and sets the default one through the table commands. addProcedures has to run first,
 * because registration finds each provider in that table by name.
 */
#include <array>

#include "core/procedure_table.h"
#include "tables/commands.h"
#include "tables/dbf_driver.h"
#include "tables/dbfcdx_driver.h"
#include "tables/driver_procedures.h"
#include "tables/driver_registry.h"
#include "tables/transfer_drivers.h"

namespace qn::tables {
namespace {

void registerDriver(TablesScope& tables, const char* name, std::int64_t kind) {
  // The command takes its arguments as Values, so the name and kind are wrapped in call order.
  std::array<core::Value, 2> args = {core::Value::text(name), core::Value::integer(kind)};
  RDDREGISTER(tables, args);
}

}  // namespace

void addProcedures(core::ProcedureTable& procedures) {
  procedures.add<TableProvider>("DBF_GETFUNCTABLE", &DBF_GETFUNCTABLE);
  procedures.add<TableProvider>("DBFCDX_GETFUNCTABLE", &DBFCDX_GETFUNCTABLE);
  procedures.add<TableProvider>("DELIM_GETFUNCTABLE", &DELIM_GETFUNCTABLE);
  procedures.add<TableProvider>("SDF_GETFUNCTABLE", &SDF_GETFUNCTABLE);
}

void registerStartupDrivers(TablesScope& tables) {
  registerDriver(tables, "DBF", kFullDriver);
  registerDriver(tables, "DELIM", kTransferDriver);
  {
    // The default is named while DBFCDX is still unregistered; its own registration comes last,
    // after DBF's.
    std::array<core::Value, 1> args = {core::Value::text("DBFCDX")};
    RDDSETDEFAULT__(tables, args);
  }
  registerDriver(tables, "SDF", kTransferDriver);
  // DBFCDX starts from the registered DBF table, so DBF comes first; a
  // second registration of DBF does nothing.
  registerDriver(tables, "DBF", kFullDriver);
  registerDriver(tables, "DBFCDX", kFullDriver);
}

}  // namespace qn::tables
