// The test driver MAIN: creates the 255 tables A1.dbf to A255.dbf, then
// opens them one after the other, each in a new work area, showing the
// number opened so far after each open. It does no error handling of its
// own: the first failure is raised and ends the program through the error
// hook. It must run in a frame named "MAIN".
#pragma once

#include "core/value.h"

namespace qn::core {
class CoreScope;
}
namespace qn::errors {
class ErrorScope;
}
namespace qn::files {
class FilesScope;
}
namespace qn::platform {
class Platform;
}
namespace qn::tables {
class TablesScope;
}

namespace qn::driver {

inline constexpr int kTableCount = 255;

// What the runtime holds and hands MAIN: the platform and every layer's
// state, each of which MAIN hands on to the procedures it calls.
struct RunScopes {
  platform::Platform& platform;
  core::CoreScope& core;
  files::FilesScope& files;
  errors::ErrorScope& errors;
  tables::TablesScope& tables;
};

// The arguments (the command-line words) are ignored.
void MAIN(const RunScopes& run, core::Args args);

}  // namespace qn::driver
