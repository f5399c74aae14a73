// The table layer's state: the settings, the work areas, the drivers and the
// alias names, with the file layer, the platform and the error layer they
// are reached through (TableContext, which every work area is handed), owned
// by the scope, which the commands are handed.
#pragma once

#include "core/core_scope.h"
#include "core/procedure_table.h"
#include "errors/error_scope.h"
#include "files/file_layer.h"
#include "platform/platform.h"
#include "tables/alias_registry.h"
#include "tables/driver_registry.h"
#include "tables/table_context.h"
#include "tables/table_settings.h"
#include "tables/work_area_list.h"

namespace qn::tables {

class TablesScope {
 public:
  // Every setting at its default; no work area, driver or alias name. The
  // tables reach their files through `files`, the clock through `platform`
  // and raise their errors through `errors`; the drivers' providers are
  // found in `procedures`. All four must outlive the scope. The drivers are
  // registered by the start-up step that needs them (addProcedures, then
  // registerStartupDrivers once the error hook is in).
  TablesScope(files::FileLayer& files, platform::Platform& platform, errors::ErrorScope& errors,
              const core::ProcedureTable& procedures)
      : drivers_(procedures), context_{files, platform, errors, settings_, drivers_, aliases_} {}
  TablesScope(const TablesScope&) = delete;
  TablesScope& operator=(const TablesScope&) = delete;

  TableContext& context() { return context_; }
  TableSettings& settings() { return settings_; }
  WorkAreaList& workAreas() { return workAreas_; }
  DriverRegistry& drivers() { return drivers_; }
  AliasRegistry& aliases() { return aliases_; }

  // The scope's parts of shutdown, each releasing all the memory it held;
  // the runtime calls them in shutdown's order. Doing one again changes
  // nothing.
  // Closes every work area (nothing is written to an unchanged table). An
  // error raised by a close is reported, and when its handler asks to end
  // the program the next area is closed.
  void closeAreas();
  // Forgets the drivers (the DBFCDX driver's copy of its parent too) and the
  // default driver name.
  void releaseDrivers() { drivers_.clear(); }
  // Forgets every alias entry.
  void releaseAliases() { aliases_.clear(); }
  // Gives every setting its default.
  void releaseSettings() { settings_ = TableSettings(); }

 private:
  TableSettings settings_;
  DriverRegistry drivers_;
  AliasRegistry aliases_;
  TableContext context_;
  WorkAreaList workAreas_{context_};
};

// Gives back the state of the layers up to this one in shutdown's order:
// the work areas (closed while the hook is still in), the drivers, the hook
// (from here on an error ends the program with 9002), the alias names, the
// procedures, the settings and the call trace. Not the reverse of start-up:
// the hook, filled in by ERRORSYS after the procedures were added, goes
// before the procedures, the settings and the call trace that start-up set
// up before it. Each step releases all the memory it held; doing it again
// changes nothing.
void releaseLayers(TablesScope& tables, errors::ErrorScope& errors, core::CoreScope& core);

}  // namespace qn::tables
