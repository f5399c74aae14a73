// The memory report written at the end of the run.
#pragma once

#include "core/allocator.h"
#include "driver/trace_output.h"

namespace qn::driver {

// Writes the report of `memory` to the diagnostics of `files` (the standard
// error stream) when a block is still allocated or `always` (the INFO
// switch) is set: a line of 40 hyphens, the peak bytes and blocks, and, only
// when blocks are left, a warning with what is left. Then, at trace level 2
// or more, one trace line per block left, in the allocator's order.
void writeMemoryReport(const core::AllocatorState& memory, files::FilesScope& files, bool always,
                       const TraceOutput& trace);

}  // namespace qn::driver
