// The error hook, the launcher and the raising functions. Each works on the
// ErrorScope it is handed: its hook slot, call trace and shutdown path.
//
// One hook is installed at a time. A raiser builds an Error and launches it;
// the launcher calls the hook in an "__EVAL" frame and turns its answer into
// an ErrorAction. When the hook has set the quit request, the launcher never
// returns: it runs the shutdown path that the program handed it at start-up.
// When the launch protocol breaks down, errorInternal ends the process with
// exit status 1 and a message on the standard error stream.
//
// The quit contract. The program's shutdown path, unwindToShutdown, ends
// nothing by itself: it throws ShutdownRequest, which passes through every
// frame between the raiser and MAIN (the failing command, the driver
// operations under it, the raising call itself) up to the program's start,
// which then runs shutdown with the stack unwound. The driver's last loop
// may stop it sooner: nothing of MAIN is left to run after that loop, so it
// catches the request and returns, and MAIN with it, to the program's start,
// which then runs the same shutdown. Code that runs between a raise and MAIN
// must therefore tolerate being left by that exception at any launch:
// - every resource is held by RAII (memory, frames, records, the launch
//   depth), so that the unwinding gives it back; a step that must be undone
//   is undone by a destructor, never by code after the call;
// - no catch-all (catch (...)) that swallows it, and no catch of
//   ShutdownRequest except at the program's start, in the driver's last
//   loop (after which its procedure has no step left to run) and in
//   runShutdownStep; a catch that cleans up must rethrow;
// - nothing on the path is noexcept, since the exception would end the
//   process through std::terminate instead; destructors are noexcept, so a
//   destructor that can raise (the runtime's release, through
//   TablesScope::closeAreas) runs its steps through runShutdownStep, which
//   keeps the exception inside;
// - no state is left half changed across a launch in a way the later
//   shutdown (closeAll) cannot handle: a work area is either listed, and
//   closed at shutdown, or released.
// The same holds during shutdown, where runShutdownStep catches the request
// of an error raised by one of its steps and goes on with the next step.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/value.h"
#include "errors/error.h"

namespace qn::core {
class CoreScope;
}

namespace qn::errors {

class ErrorScope;

// A hook: a function that receives the error layer it runs in and the record
// by reference and answers with a value (true: retry, false: default, or a
// substitute value), and the line its installing procedure had reached,
// shown as the line of its frame.
struct Hook {
  core::Value (*fn)(ErrorScope& errors, Error& error) = nullptr;
  std::uint16_t line = 0;
};

// Installs `hook` in the slot of `errors` and returns the one installed
// before (or nothing). Without a hook (nullopt), or with one that has no
// function, only returns the installed one and leaves the slot as it is.
std::optional<Hook> ERRORBLOCK(ErrorScope& errors, std::optional<Hook> hook = std::nullopt);

// The shutdown path, handed in by the program at start-up (see ErrorScope);
// it never returns to the launcher.
using ShutdownPath = void (*)();

// Thrown by unwindToShutdown; see the quit contract above.
struct ShutdownRequest {};

// The program's shutdown path: throws ShutdownRequest.
[[noreturn]] void unwindToShutdown();

// Clears the quit request of the core that `errors` works with.
void clearQuitRequest(ErrorScope& errors);

// Runs one step of shutdown. An error that the step raises is reported like
// any other; when its handler asks to end the program, the shutdown path
// unwinds to here, since shutdown is already running: the quit request is
// cleared again and false comes back, the step cut short. True when the step
// ran to its end.
template <class Step>
bool runShutdownStep(ErrorScope& errors, Step&& step) {
  try {
    step();
    return true;
  } catch (const ShutdownRequest&) {
    clearQuitRequest(errors);
    return false;
  }
}

// Calls the hook of `errors` with `error` in an "__EVAL" frame whose line is
// the hook's.
// An empty slot ends the process with 9002, a ninth nested launch with 9003.
// When the hook has set the quit request, its answer is dropped, the record
// is emptied and the shutdown path runs: no return. Otherwise the answer
// true gives Retry (Tries + 1) when CanRetry is set, false gives Default when
// CanDefault is set; any other answer, or a record with CanSubstitute, ends
// the process with 9001.
ErrorAction errorLaunch(ErrorScope& errors, Error& error);

// The same launch for a record with CanSubstitute: returns the hook's answer
// unchanged, whatever its kind; Tries is not touched. A record without
// CanSubstitute ends the process with 9001.
core::Value errorLaunchSubstitute(ErrorScope& errors, Error& error);

// Writes the unrecoverable-error message to the diagnostics of `errors` (the
// standard error stream) and ends the process through its platform with
// status 1, without shutdown. The message, lines ended
// by CR LF, is an empty line, "Unrecoverable error CODE: " and the message
// text, then "Called from NAME(LINE)" for every frame below the current one
// down to the bottom. It is assembled in a fixed buffer, without allocating,
// and written in one piece unless it is longer than that buffer. The frames are those of the
// call trace of `errors`. The first two "%s" of `message`
// are replaced by `arg1` and `arg2` (each up to its first NUL); everything else, further "%s" and
// other "%" sequences included, is copied as it stands, so no text is ever used as a format. A null
// message gives the table's text for the code (empty for a code without one).
[[noreturn]] void errorInternal(ErrorScope& errors, std::uint32_t code,
                                const char* message = nullptr, std::string_view arg1 = {},
                                std::string_view arg2 = {});

// Ends the program with the unrecoverable error 9009, "Memory allocation
// failure", where it is called, through the installed ErrorScope: the frames
// that stand at the allocation that failed are the ones written. The answer
// of the counting allocator and the standard library's new-handler to
// memory running out, which no caller can hand a scope.
[[noreturn]] void memoryExhausted();

// Makes memoryExhausted the answer to every allocation that finds no memory
// left: the counting allocator's of `core` (AllocatorState::exhausted) and
// the standard library's own (std::set_new_handler).
void installExhaustionExit(core::CoreScope& core);

// Codes of errorInternal.
inline constexpr std::uint32_t kRecoveryFailure = 9001;
inline constexpr std::uint32_t kNoErrorBlock = 9002;
inline constexpr std::uint32_t kTooManyRecursive = 9003;
inline constexpr std::uint32_t kRddFailed = 9004;
inline constexpr std::uint32_t kMemoryAllocationFailure = 9009;

// What errorInternal writes for kMemoryAllocationFailure where no frame
// stands below the current one, for the process entries to end with when
// memory runs out before the runtime stands.
inline constexpr std::string_view kNoMemoryAtStartUp =
    "\r\nUnrecoverable error 9009: Memory allocation failure\r\n";
inline constexpr std::uint32_t kNoStartingProcedure = 9013;

// Each builds a record with errorNewRuntime and severity 2, launches it
// through `errors` and releases it. Null description or operation take the
// defaults.
ErrorAction raiseBaseError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                           const char* description, const char* operation);
ErrorAction raiseBaseErrorEx(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                             const char* description, const char* operation, std::uint16_t osCode,
                             std::uint32_t flags);
core::Value raiseBaseErrorSubstitute(ErrorScope& errors, std::uint16_t genCode,
                                     std::uint16_t subCode, const char* description,
                                     const char* operation);
ErrorAction raiseTermError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                           const char* description, const char* operation, std::uint16_t osCode,
                           std::uint32_t flags);
ErrorAction raiseDbCmdError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                            const char* description, const char* operation);

}  // namespace qn::errors
