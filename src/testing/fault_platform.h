// A platform for tests: wraps another platform, records every call made of it
// and can make chosen calls fail or fall short.
//
// FaultPlatform forwards each call to the platform it wraps, unless a failure
// or a fixed answer was set up for that call. Everything is deterministic:
// calls are counted per kind in the order they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace qn::platform {

// Thrown by FaultPlatform::exitProcess (and exitBySignal, with the signal)
// when a test asks for it, so that a test can watch the runtime end the
// process without ending itself.
struct ProcessExit {
  int code;
  int signal = 0;  // the signal exitBySignal was asked to end the process by
};

// The calls of Platform, one per member function.
enum class Call {
  kCreateFile,
  kCloseHandle,
  kReadFile,
  kWriteFile,
  kSetFilePointer,
  kSetEndOfFile,
  kGetFileSize,
  kGetFileType,
  kGetFileAttributes,
  kDeleteFile,
  kMoveFile,
  kLockFile,
  kUnlockFile,
  kDuplicateHandle,
  kLastError,
  kGetStdHandle,
  kInheritedBlock,
  kSetHandleCount,
  kModuleFileName,
  kLocalTime,
  kGetEnv,
  kExitProcess,
  kActiveWindow,
  kMessageBox,
  kSystemName,
  kAvailableMemory,
  kReplaceFile,
  kCreateDirectory,
  kRemoveDirectory,
  kSetCurrentDirectory,
  kCurrentDirectory,
  kExitBySignal,
  kFileIdentity,
  kNameIdentity
};

// The Win32 name of a call: "CreateFileA", "WriteFile", "GetLastError", ...;
// empty for a number that is no call.
const char* callName(Call call);

// One call as it was made and how it ended.
struct CallRecord {
  Call call;
  // The file or directory name; "old|new" for MoveFile and MoveFileEx; the
  // path that currentDirectory gave; the variable name for getEnv; the text
  // of a message box. Empty for the other calls.
  std::string text;
  // The handle the call worked on, or the handle it returned (createFile,
  // getStdHandle); kInvalidHandle when none.
  OsHandle handle;
  // The count (read/write/setHandleCount), distance (setFilePointer), access
  // (createFile), offset (lock/unlock), stream (getStdHandle), the error
  // given (lastError), exit code or message box style.
  std::int64_t a;
  // Bytes done (read/write), the move method (setFilePointer), the
  // disposition (createFile), the length (lock/unlock), the new handle
  // (duplicateHandle), the size (getFileSize), the attributes
  // (getFileAttributes), the answer (setHandleCount, a box), 1 when a
  // variable is set (getEnv).
  std::int64_t b;
  // The call succeeded.
  bool ok;
};

class FaultPlatform : public Platform {
 public:
  // Wraps `inner`, which must outlive this object.
  explicit FaultPlatform(Platform& inner);

  // Every call made so far, in order (lastError() included; its record holds
  // the error it gave in `a`).
  const std::vector<CallRecord>& calls() const;
  // Forgets the recorded calls (not the failures still pending).
  void clearCalls();
  // The number of recorded calls of one kind.
  std::size_t count(Call call) const;

  // Fails the nth call from now (1 = the next one) of kind `call`, or of any
  // kind when `call` is nullopt, with Win32 error `error`: the inner platform
  // is not asked, the failure value is returned and lastError() gives
  // `error`. A failed closeHandle is a close that failed after closing, as
  // one does on POSIX (the inner platform closes the handle), except with
  // kInvalidHandle, which leaves the handle open.
  // Calls without a failure value (lastError, getStdHandle -> kInvalidHandle,
  // inheritedBlock -> empty, setHandleCount -> 0, moduleFileName -> "",
  // localTime -> all zero, getEnv and currentDirectory -> nothing,
  // activeWindow -> 0,
  // messageBox -> 0, systemName -> "", availableMemory -> 0) give those
  // values; exitProcess and exitBySignal are not counted and cannot fail.
  // An `nth` below 1 sets up nothing. Several failures may be pending at
  // once; each counts its own calls.
  void failCall(std::optional<Call> call, int nth, std::uint32_t error);

  // Cuts the nth readFile/writeFile from now short: at most `count` bytes go
  // through to the inner platform, and success is reported. Calls of other
  // kinds cannot be shortened (nothing is set up). `nth` counts as in
  // failCall; a call that falls due for a failure too fails.
  void shortenCall(Call call, int nth, std::uint32_t count);

  // Runs `action` just before the nth call from now (1 = the next one) of
  // kind `call` goes ahead, so that a test can change the world between two
  // calls of the program, as another process might. `nth` counts as in
  // failCall; the action must not call this platform.
  void beforeCall(Call call, int nth, std::function<void()> action);

  // A fixed date and time in place of the inner platform's.
  void setLocalTime(LocalTime t);
  // Overrides the inner platform's variable `name`: set to `value`, or unset
  // when `value` is nothing.
  void setEnv(std::string name, std::optional<std::string> value);
  // The inherited descriptor block inheritedBlock() gives (raw bytes).
  void setInheritedBlock(std::vector<std::uint8_t> block);
  // The answer setHandleCount gives, without asking the inner platform.
  void setHandleCountAnswer(std::uint32_t answer);
  // The path currentDirectory gives, without asking the inner platform
  // (nothing: ask it again).
  void setCurrentDirectoryAnswer(std::optional<std::string> path);
  // When set: a message box is recorded and answered with `answer` without
  // asking the inner platform; nothing restores forwarding.
  void setMessageBoxAnswer(std::optional<int> answer);
  // On (the default): exitProcess throws ProcessExit{code}, and
  // exitBySignal ProcessExit{128 + signal, signal}, instead of ending the
  // process. Off: both forward to the inner platform.
  void setExitThrows(bool on);
  // From now on quitSignal answers `signal`, as if the process had been
  // asked to quit by it; 0 gives the inner platform's answer again.
  void setQuitSignal(int signal);

  // Every message box asked for, in order, with its title and owner (the
  // call records hold the text and style only).
  struct Box {
    WindowHandle owner;
    std::string text;
    std::string title;
    std::uint32_t style;
  };
  const std::vector<Box>& boxes() const;

  OsHandle createFile(const char* name, std::uint32_t access, std::uint32_t share,
                      Disposition disposition, std::uint32_t attributes, bool inheritable) override;
  bool closeHandle(OsHandle handle) override;
  bool readFile(OsHandle handle, void* buffer, std::uint32_t count, std::uint32_t* done) override;
  bool writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override;
  bool setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                      std::uint32_t* position) override;
  bool setEndOfFile(OsHandle handle) override;
  bool getFileSize(OsHandle handle, std::uint32_t* size) override;
  FileType getFileType(OsHandle handle) override;
  std::uint32_t getFileAttributes(const char* name) override;
  bool deleteFile(const char* name) override;
  bool moveFile(const char* from, const char* to) override;
  bool replaceFile(const char* from, const char* to) override;
  bool fileIdentity(OsHandle handle, FileIdentity* identity) override;
  bool nameIdentity(const char* name, FileIdentity* identity) override;
  bool createDirectory(const char* name) override;
  bool removeDirectory(const char* name) override;
  bool setCurrentDirectory(const char* name) override;
  std::optional<std::string> currentDirectory() override;
  bool lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                std::uint32_t lengthLow, std::uint32_t lengthHigh) override;
  bool unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                  std::uint32_t lengthLow, std::uint32_t lengthHigh) override;
  bool duplicateHandle(OsHandle handle, OsHandle* duplicate) override;
  std::uint32_t lastError() override;
  // Not a call of the system: answered by the wrapped platform, unrecorded.
  std::string errorText(std::uint32_t error) override { return inner_.errorText(error); }
  OsHandle getStdHandle(StdStream stream) override;
  std::span<const std::uint8_t> inheritedBlock() override;
  std::uint32_t setHandleCount(std::uint32_t count) override;
  std::string moduleFileName() override;
  LocalTime localTime() override;
  std::optional<std::string> getEnv(const char* name) override;
  std::string systemName() override;
  std::uint64_t availableMemory() override;
  // Not a call of the system: answered by the wrapped platform, unrecorded.
  bool hasConsole() override { return inner_.hasConsole(); }
  [[noreturn]] void exitProcess(int code) override;
  // Not a call of the system: answered by setQuitSignal's signal or the
  // wrapped platform, unrecorded.
  int quitSignal() override { return quitSignal_ != 0 ? quitSignal_ : inner_.quitSignal(); }
  // Recorded (the signal in `a`), not counted, cannot fail.
  [[noreturn]] void exitBySignal(int signal) override;
  WindowHandle activeWindow() override;
  int messageBox(WindowHandle owner, const char* text, const char* title,
                 std::uint32_t style) override;

 private:
  struct Pending {
    std::optional<Call> call;  // nothing: any kind
    int remaining;             // calls (of the kind) still to pass before this one
    bool shorten;              // true: cut short to `value` bytes; false: fail with `value`
    std::uint32_t value;
  };

  // Counts this call against the pending actions, running those due, and
  // the pending failures; returns the error to fail with when one falls due.
  std::optional<std::uint32_t> dueFailure(Call call);
  // The same for shortened reads and writes: the byte limit when one is due.
  std::optional<std::uint32_t> dueShortening(Call call);
  // The common course of a call that succeeds or fails: an injected failure
  // when one is due, else `inner()` (which asks the inner platform); records
  // the call either way.
  template <class Inner>
  bool forward(Call call, std::string text, OsHandle handle, std::int64_t a, std::int64_t b,
               Inner&& inner);
  void record(Call call, std::string text, OsHandle handle, std::int64_t a, std::int64_t b,
              bool ok);

  Platform& inner_;
  std::vector<CallRecord> calls_;
  std::vector<Pending> pending_;
  struct Action {
    Call call;
    int remaining;
    std::function<void()> action;
  };
  std::vector<Action> actions_;
  // The error of the last injected failure, reported by lastError() until a
  // later call reaches the inner platform and fails or succeeds there.
  std::optional<std::uint32_t> injectedError_;
  std::optional<LocalTime> localTime_;
  std::vector<std::pair<std::string, std::optional<std::string>>> env_;
  std::optional<std::vector<std::uint8_t>> inheritedBlock_;
  std::optional<std::uint32_t> handleCountAnswer_;
  std::optional<std::string> currentDirectoryAnswer_;
  std::optional<int> messageBoxAnswer_;
  std::vector<Box> boxes_;
  bool exitThrows_ = true;
  int quitSignal_ = 0;
};

}  // namespace qn::platform
