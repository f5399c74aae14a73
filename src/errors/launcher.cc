#include "errors/launcher.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/allocator.h"
#include "core/core_scope.h"
#include "core/number_text.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "files/diagnostics.h"
#include "platform/platform.h"

namespace qn::errors {
namespace {

constexpr int kMaxLaunchDepth = 8;

// Ends the process through the platform. A platform's exit never returns;
// should one come back all the same, the process is aborted rather than let
// run on.
[[noreturn]] void endProcess(ErrorScope& errors, int code) {
  errors.platform().exitProcess(code);
  std::abort();
}

// Counts one hook call in progress for its lifetime, also when the hook's
// work unwinds the stack.
class LaunchDepthGuard {
 public:
  explicit LaunchDepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~LaunchDepthGuard() { --depth_; }
  LaunchDepthGuard(const LaunchDepthGuard&) = delete;
  LaunchDepthGuard& operator=(const LaunchDepthGuard&) = delete;

 private:
  int& depth_;
};

// Destroys the contents of a record so that its memory goes back before the
// program ends; the record is left as a new one.
void releaseRecord(Error& error) {
  {
    // Takes the contents, and gives their memory back as it goes, before
    // the new record is made, so that the two can share their room.
    Error released = std::move(error);
  }
  error = Error();
}

// Calls the hook in its "__EVAL" frame, the launch depth counted.
core::Value callHook(ErrorScope& errors, Error& error, const Hook& hook) {
  LaunchDepthGuard depth(errors.launchDepth());
  Frame frame(errors.callTrace(), "__EVAL");
  errors.callTrace().setLine(hook.line);
  return hook.fn(errors, error);
}

// When the hook asked to quit, after its answer is released: releases the
// record and enters the shutdown path. Never returns. The program's path,
// unwindToShutdown, is taken by throwing here rather than by a call, so that
// the unwinding starts in this frame and has one frame fewer to walk.
[[noreturn]] void quitAfterHook(ErrorScope& errors, Error& error) {
  releaseRecord(error);
  const ShutdownPath path = errors.shutdownPath();
  if (path == &unwindToShutdown) throw ShutdownRequest{};
  if (path != nullptr) path();
  // No shutdown path handed in (or one that came back): end the process
  // as shutdown would, with exit code 0.
  endProcess(errors, 0);
}

// Steps shared by both launches: checks the slot and the depth, runs the hook
// in its "__EVAL" frame and, when the hook asked to quit, releases the hook's
// answer and the record and enters the shutdown path. The answer's scope
// ends before that path is entered, so that the unwinding it starts has
// nothing to destroy here.
core::Value runHook(ErrorScope& errors, Error& error) {
  if (!errors.hook()) errorInternal(errors, kNoErrorBlock);
  if (errors.launchDepth() >= kMaxLaunchDepth) errorInternal(errors, kTooManyRecursive);
  const Hook hook = *errors.hook();
  {
    core::Value answer = callHook(errors, error, hook);
    if (!errors.core().quitRequested()) return answer;
  }
  quitAfterHook(errors, error);
}

// The unrecoverable-error message, assembled in a fixed buffer: running out
// of memory is one of the reasons it is written, so it allocates nothing. A
// message longer than the buffer goes out in more than one write.
class FixedMessage {
 public:
  explicit FixedMessage(files::FilesScope& files) : files_(files) {}
  FixedMessage(const FixedMessage&) = delete;
  FixedMessage& operator=(const FixedMessage&) = delete;

  void append(std::string_view text) {
    while (!text.empty()) {
      if (used_ == buffer_.size()) flush();
      const std::size_t n = std::min(text.size(), buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, text.data(), n);
      used_ += n;
      text.remove_prefix(n);
    }
  }

  void appendNumber(std::uint64_t n) {
    core::IntegerDigits digits;
    append(core::integerText(digits, n));
  }

  void flush() {
    files::writeDiagnostic(files_, std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  files::FilesScope& files_;
  std::array<char, 2048> buffer_;
  std::size_t used_ = 0;
};

// A text argument as a C string would give it: up to its first NUL.
std::string_view untilNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// Copies `message`, putting `arg1` and `arg2` in place of its first two "%s".
// Every other byte, any later "%s" and every other "%" sequence included, is
// copied as it stands.
void appendMessage(FixedMessage& out, std::string_view message, std::string_view arg1,
                   std::string_view arg2) {
  const std::array<std::string_view, 2> args = {untilNul(arg1), untilNul(arg2)};
  std::size_t used = 0;
  std::size_t copied = 0;  // the bytes of `message` before this are written
  std::size_t i = 0;
  while (i < message.size()) {
    if (used < args.size() && message.compare(i, 2, "%s") == 0) {
      out.append(message.substr(copied, i - copied));
      out.append(args[used++]);
      i += 2;
      copied = i;
    } else {
      ++i;
    }
  }
  out.append(message.substr(copied));
}

std::string_view internalText(std::uint32_t code) {
  switch (code) {
    case kRecoveryFailure:
      return "Error recovery failure";
    case kNoErrorBlock:
      return "No ERRORBLOCK() for error";
    case kTooManyRecursive:
      return "Too many recursive error handler calls";
    case kRddFailed:
      return "RDD invalid or failed to load";
    case kMemoryAllocationFailure:
      return "Memory allocation failure";
    case kNoStartingProcedure:
      return "No starting procedure";
    default:
      return {};
  }
}

}  // namespace

std::optional<Hook> ERRORBLOCK(ErrorScope& errors, std::optional<Hook> hook) {
  std::optional<Hook>& slot = errors.hook();
  std::optional<Hook> previous = slot;
  if (hook && hook->fn != nullptr) slot = hook;
  return previous;
}

void unwindToShutdown() {
  throw ShutdownRequest{};
}

void clearQuitRequest(ErrorScope& errors) {
  errors.core().setQuitRequest(false);
}

ErrorAction errorLaunch(ErrorScope& errors, Error& error) {
  const core::Value answer = runHook(errors, error);
  if (error.CanSubstitute || !answer.isLogical()) errorInternal(errors, kRecoveryFailure);
  if (answer.asLogical()) {
    if (!error.CanRetry) errorInternal(errors, kRecoveryFailure);
    // The count stops at its largest value rather than wrapping to 0.
    if (error.Tries < std::numeric_limits<std::uint16_t>::max()) ++error.Tries;
    return ErrorAction::Retry;
  }
  if (!error.CanDefault) errorInternal(errors, kRecoveryFailure);
  return ErrorAction::Default;
}

core::Value errorLaunchSubstitute(ErrorScope& errors, Error& error) {
  core::Value answer = runHook(errors, error);
  if (!error.CanSubstitute) errorInternal(errors, kRecoveryFailure);
  return answer;
}

void errorInternal(ErrorScope& errors, std::uint32_t code, const char* message,
                   std::string_view arg1, std::string_view arg2) {
  FixedMessage text(errors.files());
  text.append(files::kCrLf);
  text.append("Unrecoverable error ");
  text.appendNumber(code);
  text.append(": ");
  if (message != nullptr)
    appendMessage(text, message, arg1, arg2);
  else
    text.append(internalText(code));
  text.append(files::kCrLf);
  // The frames below the current one, from its caller to the bottom.
  const CallTrace& trace = errors.callTrace();
  for (std::size_t i = trace.depth(); i >= 2; --i) {
    const TraceFrame& f = trace.frame(i - 2);
    text.append("Called from ");
    text.append(f.name != nullptr ? f.name : "");
    text.append("(");
    text.appendNumber(f.line);
    text.append(")");
    text.append(files::kCrLf);
  }
  text.flush();
  endProcess(errors, 1);
}

void memoryExhausted() {
  errorInternal(platform::Installed<ErrorScope>::get(), kMemoryAllocationFailure);
}

void installExhaustionExit(core::CoreScope& core) {
  core.allocator().exhausted = &memoryExhausted;
  std::set_new_handler(&memoryExhausted);
}

namespace {

ErrorAction raise(ErrorScope& errors, const char* subSystem, std::uint16_t genCode,
                  std::uint16_t subCode, const char* description, const char* operation,
                  std::uint16_t osCode, std::uint32_t flags) {
  Error error = errorNewRuntime(kSeverityError, subSystem, genCode, subCode, description, operation,
                                osCode, flags);
  return errorLaunch(errors, error);
}

}  // namespace

ErrorAction raiseBaseError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                           const char* description, const char* operation) {
  return raise(errors, "BASE", genCode, subCode, description, operation, 0, 0);
}

ErrorAction raiseBaseErrorEx(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                             const char* description, const char* operation, std::uint16_t osCode,
                             std::uint32_t flags) {
  return raise(errors, "BASE", genCode, subCode, description, operation, osCode, flags);
}

core::Value raiseBaseErrorSubstitute(ErrorScope& errors, std::uint16_t genCode,
                                     std::uint16_t subCode, const char* description,
                                     const char* operation) {
  Error error = errorNewRuntime(kSeverityError, "BASE", genCode, subCode, description, operation, 0,
                                ErrorFlags::CanSubstitute);
  return errorLaunchSubstitute(errors, error);
}

ErrorAction raiseTermError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                           const char* description, const char* operation, std::uint16_t osCode,
                           std::uint32_t flags) {
  return raise(errors, "TERM", genCode, subCode, description, operation, osCode, flags);
}

ErrorAction raiseDbCmdError(ErrorScope& errors, std::uint16_t genCode, std::uint16_t subCode,
                            const char* description, const char* operation) {
  return raise(errors, "DBCMD", genCode, subCode, description, operation, 0, 0);
}

}  // namespace qn::errors
