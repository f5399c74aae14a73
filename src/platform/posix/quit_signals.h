// The signals by which a POSIX process is asked from outside to end: SIGINT
// (the terminal's interrupt key), SIGTERM (what kill sends by default),
// SIGHUP (the terminal has gone), and SIGUSR1, SIGUSR2 and SIGALRM, which the
// program has no use of and which would otherwise end it wherever it is.
// SIGQUIT keeps its own action, a core dump at once, for a developer who
// wants to see where a run stands. A Windows GUI process meets none of them.
//
// Caught, such a signal ends nothing by itself: the handler only notes it
// and wakes what waits for the user (a box), so that no write is cut short.
// The run then ends its own way, through its shutdown, and last by the same
// signal (endBySignal), so that whoever started it sees how it ended.
#pragma once

namespace qn::platform {

// Catches the quit signals for the whole process, once, before anything
// opens a file: one sigaction each. A signal that was ignored when the
// process started (nohup, a background job of a shell without job control)
// stays ignored: a second sigaction puts that back, and a signal that comes
// in between is dropped. The handler runs with all of them blocked and
// restarts the call it interrupted (SA_RESTART), so that no read or write
// is cut short by it. False when the system refuses a sigaction.
bool catchQuitSignals();

// The first of the quit signals caught since, or 0.
int caughtQuitSignal();

// A descriptor that becomes readable once one of the signals has been
// caught, for a wait to watch: the read end of a pipe to which the handler
// writes a byte, which stays there. Made at the first call (one system call)
// and kept open to the end of the process, close-on-exec; -1 when it cannot
// be made. A waiter takes it first and looks at caughtQuitSignal after: a
// signal caught before the pipe was there is seen there, every later one
// makes the descriptor readable.
int quitWakeDescriptor();

// Ends the process by `signal`: its default action put back, then the
// signal raised again. Should the process live on all the same (the signal
// blocked), it exits with 128 + signal, the status a shell gives a process
// ended by that signal. Writes out nothing: the caller flushes first.
[[noreturn]] void endBySignal(int signal);

}  // namespace qn::platform
