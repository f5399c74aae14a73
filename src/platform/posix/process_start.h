// What a Unix process meets and a Windows GUI process never does, made safe
// before the program opens its first file.
#pragma once

#include <string_view>

namespace qn::platform {

// Prepares the process, once, first thing in the process entry:
//
// - Every one of the standard descriptors 0, 1 and 2 that is not open is
//   opened on /dev/null (input for 0, output for 1 and 2). Descriptors are
//   handed out lowest first, so a closed standard descriptor would otherwise
//   go to the first file the program opens, and the standard stream's slot
//   would then write into that file. Diagnostics with nowhere to go are lost
//   instead. One system call when all three are open.
// - SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe without a
//   reader, or beyond the file-size limit, fails (EPIPE, EFBIG) and goes the
//   ordinary way of a failed write instead of killing the process halfway.
// - The quit signals (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM)
//   are caught (catchQuitSignals, quit_signals.h), unless they were
//   ignored: they ask the run to quit instead of killing it halfway through
//   a table.
//
// Returns false when a missing descriptor could not be replaced, or a
// signal's action could not be set, having said which and why on the
// standard error stream (when that one is open): "tablecount: cannot prepare
// the process: STEP: REASON" and LF. The process should then end at once,
// since every file it opens could be taken for a standard stream, or a
// signal could kill it halfway.
bool prepareProcess();

// Until the runtime sets its own answer, an allocation that the C++ library
// cannot make ends the process at once with `message` on the standard error
// stream and exit code 1, taking no memory to say it (std::set_new_handler),
// rather than throwing where nothing catches. `message` must last as long
// as the process.
void endOnNoMemory(std::string_view message);

}  // namespace qn::platform
