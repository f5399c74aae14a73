// TableContext: what the table layer's operations work with, handed to every
// work area (WorkArea::context) so that a driver's operation, which is
// handed only its area, reaches it there: the file layer the tables'
// files go through, the platform's clock, the error layer the drivers raise
// through, the settings, the drivers and the alias names. The TablesScope
// owns the last three and builds the context; all of it outlives the areas.
#pragma once

namespace qn::errors {
class ErrorScope;
}
namespace qn::files {
class FileLayer;
}
namespace qn::platform {
class Platform;
}

namespace qn::tables {

struct TableSettings;
class DriverRegistry;
class AliasRegistry;

struct TableContext {
  files::FileLayer& files;
  platform::Platform& platform;
  errors::ErrorScope& errors;
  TableSettings& settings;
  DriverRegistry& drivers;
  AliasRegistry& aliases;
};

}  // namespace qn::tables
