// Trace output: where the allocator's trace lines go, and at which level.
//
// Read once, at start-up, from the environment: QN_TR_OUTPUT names a file
// that is created (or truncated) through the file layer and held open for the
// whole run, taking one slot; without it, or when it cannot be made, trace
// lines go to the standard error stream. A file that cannot be made is told
// there once, as "QN_TR_OUTPUT: cannot open NAME: REASON" with the system's
// reason, past the file layer (see driver/standard_error.h). QN_TR_LEVEL is
// one of the level names below, compared without regard to case; any other
// value leaves 3 and is told there once, as "QN_TR_LEVEL: "VALUE" is not a
// trace level; QN_TR_WARNING is used" (an empty value, as none, says
// nothing).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "files/file_layer.h"
#include "files/files_scope.h"
#include "platform/platform.h"

namespace qn::driver {

inline constexpr int kTraceAlways = 0;
inline constexpr int kTraceFatal = 1;
inline constexpr int kTraceError = 2;
inline constexpr int kTraceWarning = 3;
inline constexpr int kTraceInfo = 4;
inline constexpr int kTraceDebug = 5;

// The level for a level name, or nothing when `name` is none of them.
std::optional<int> traceLevelFromName(std::string_view name);

class TraceOutput {
 public:
  // Reads the two variables from `platform` and opens the file on the file
  // layer of `files`, which the trace lines then go through (without the
  // file: its diagnostics) and which must outlive this.
  TraceOutput(platform::Platform& platform, files::FilesScope& files);

  int level() const { return level_; }
  // The file's handle, or kNoHandle when lines go to the standard error.
  files::Handle file() const { return file_; }

  // Writes one trace line (the caller gives its line break).
  void write(std::string_view text) const;

 private:
  files::FilesScope& files_;
  files::Handle file_ = files::kNoHandle;
  int level_ = kTraceWarning;
};

}  // namespace qn::driver
