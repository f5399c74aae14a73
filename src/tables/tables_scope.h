// The table layer's state: the settings, the work areas, the drivers and the
// alias names, with the file layer and the platform they are reached
// through, owned by the scope and installed for the commands that are not
// handed it.
#pragma once

#include "core/core_scope.h"
#include "errors/error_scope.h"
#include "files/file_layer.h"
#include "platform/installed.h"
#include "platform/platform.h"
#include "tables/alias_registry.h"
#include "tables/driver_registry.h"
#include "tables/table_settings.h"
#include "tables/work_area_list.h"

namespace qn::tables {

class TablesScope {
 public:
  // Every setting at its default; no work area, driver or alias name. The
  // tables reach their files through `files` and the clock through
  // `platform`, which must outlive the scope. The drivers are registered by
  // the start-up step that needs them (addProcedures, then
  // registerStartupDrivers once the error hook is in).
  TablesScope(files::FileLayer& files, platform::Platform& platform)
      : files_(files), platform_(platform) {}
  TablesScope(const TablesScope&) = delete;
  TablesScope& operator=(const TablesScope&) = delete;

  files::FileLayer& files() { return files_; }
  platform::Platform& platform() { return platform_; }
  TableSettings& settings() { return settings_; }
  WorkAreaList& workAreas() { return workAreas_; }
  DriverRegistry& drivers() { return drivers_; }
  AliasRegistry& aliases() { return aliases_; }

 private:
  files::FileLayer& files_;
  platform::Platform& platform_;
  TableSettings settings_;
  DriverRegistry drivers_;
  AliasRegistry aliases_;
  WorkAreaList workAreas_;
  platform::Installed<TablesScope> installed_{*this};
};

// Shutdown's release of the run's state, in its order: closes all work areas
// and forgets the drivers (an error raised by a close is reported, and when
// its handler asks to end the program the next area is closed), then removes
// the error hook, so that from here on an error ends the program with 9002;
// then forgets the alias names and the procedures, restores the settings and
// empties the call trace. Not the reverse of start-up: the hook, filled in by
// ERRORSYS after the procedures were added, goes before the procedures, the
// settings and the call trace that start-up set up before it. Doing it again
// changes nothing.
void releaseRun(core::CoreScope& core, errors::ErrorScope& errors, TablesScope& tables);

}  // namespace qn::tables

QN_DECLARE_INSTALLED(qn::tables::TablesScope);
