/*
 * Wraps another platform so that tests can watch its calls and disturb them. Apart from the two
 * exits, a recorded call first goes through dueFailure, which counts it and runs due actions; it
 * then returns the injected failure value, a fixed answer or the inner platform's result, and
 * appends a CallRecord. forward holds that course for simple bool calls, while the others spell it
 * out because their record needs the result or their failure differs. Setups wait in pending_ and
 * actions_ until they fall due, and injectedError_ carries an injected error over to lastError().
 * A test arranges setups, runs the code, then reads calls() and boxes().
 */
#include "testing/fault_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qn::platform {
namespace {

// Building a std::string from a null pointer is undefined, so null is recorded as empty text. The
// inner platform still receives the caller's own pointer.
std::string textOf(const char* s) {
  return s == nullptr ? std::string() : std::string(s);
}

// A 64-bit value from its low and high halves.
std::int64_t wide(std::uint32_t low, std::uint32_t high) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // Low 16 and high 1 give 4294967312. A high half of 0x80000000 or more comes out negative.
  return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
}

}  // namespace

// The names are string literals, so the pointer stays valid for the whole run and is not to be
// freed. The switch has no default, which lets a compiler that checks enum switches report a new
// Call without a name.
const char* callName(Call call) {
  switch (call) {
    case Call::kCreateFile:
      return "CreateFileA";
    case Call::kCloseHandle:
      return "CloseHandle";
    case Call::kReadFile:
      return "ReadFile";
    case Call::kWriteFile:
      return "WriteFile";
    case Call::kSetFilePointer:
      return "SetFilePointer";
    case Call::kSetEndOfFile:
      return "SetEndOfFile";
    case Call::kGetFileSize:
      return "GetFileSize";
    case Call::kGetFileType:
      return "GetFileType";
    case Call::kGetFileAttributes:
      return "GetFileAttributesA";
    case Call::kDeleteFile:
      return "DeleteFileA";
    case Call::kMoveFile:
      return "MoveFileA";
    case Call::kLockFile:
      return "LockFile";
    case Call::kUnlockFile:
      return "UnlockFile";
    case Call::kDuplicateHandle:
      return "DuplicateHandle";
    case Call::kLastError:
      return "GetLastError";
    case Call::kGetStdHandle:
      return "GetStdHandle";
    case Call::kInheritedBlock:
      return "GetStartupInfoA";
    case Call::kSetHandleCount:
      return "SetHandleCount";
    case Call::kModuleFileName:
      return "GetModuleFileNameA";
    case Call::kLocalTime:
      return "GetLocalTime";
    case Call::kGetEnv:
      return "GetEnvironmentVariableA";
    case Call::kExitProcess:
      return "ExitProcess";
    case Call::kActiveWindow:
      return "GetActiveWindow";
    case Call::kMessageBox:
      return "MessageBoxA";
    case Call::kSystemName:
      return "GetVersionExA";
    case Call::kAvailableMemory:
      return "GlobalMemoryStatus";
    case Call::kReplaceFile:
      return "MoveFileExA";
    case Call::kCreateDirectory:
      return "CreateDirectoryA";
    case Call::kRemoveDirectory:
      return "RemoveDirectoryA";
    case Call::kSetCurrentDirectory:
      return "SetCurrentDirectoryA";
    case Call::kCurrentDirectory:
      return "GetCurrentDirectoryA";
    case Call::kExitBySignal:
      // raise is a C library function, not a Win32 one.
      return "raise";
    case Call::kFileIdentity:
      return "GetFileInformationByHandle";
    case Call::kNameIdentity:
      return "GetFileInformationByName";
  }
  return "";
}

FaultPlatform::FaultPlatform(Platform& inner) : inner_(inner) {}

// This is the live vector, not a snapshot: a further recorded call may reallocate it, so
// references to single records should not be held across calls.
const std::vector<CallRecord>& FaultPlatform::calls() const {
  return calls_;
}

// boxes_ keeps its entries, so after this the boxes and the message box records no longer match
// one to one.
void FaultPlatform::clearCalls() {
  calls_.clear();
}

// Counts records, failed calls included, so the number starts again from zero after clearCalls.
std::size_t FaultPlatform::count(Call call) const {
  return static_cast<std::size_t>(std::count_if(
      calls_.begin(), calls_.end(), [call](const CallRecord& r) { return r.call == call; }));
}

void FaultPlatform::failCall(std::optional<Call> call, int nth, std::uint32_t error) {
  // The counter is decremented before it is compared with 0, so one that started at 0 would go
  // straight to -1 and miss its call.
  if (nth < 1) return;
  // dueFailure reports presence through an optional, so an `error` of 0 still makes the call fail,
  // and lastError() then gives 0.
  pending_.push_back(Pending{call, nth, false, error});
}

void FaultPlatform::shortenCall(Call call, int nth, std::uint32_t count) {
  // dueShortening is consulted by readFile and writeFile alone; an entry for another kind would
  // stay in pending_ without being counted.
  if (nth < 1 || (call != Call::kReadFile && call != Call::kWriteFile)) return;
  pending_.push_back(Pending{call, nth, true, count});
}

void FaultPlatform::beforeCall(Call call, int nth, std::function<void()> action) {
  if (nth < 1) return;
  actions_.push_back(Action{call, nth, std::move(action)});
}

void FaultPlatform::setQuitSignal(int signal) {
  quitSignal_ = signal;
}

void FaultPlatform::setLocalTime(LocalTime t) {
  localTime_ = t;
}

// Keeps one entry per name, so the search in getEnv can stop at its first match. Names are
// compared byte for byte: "Path" and "PATH" are two overrides. An entry holding nothing stays in
// the list, because it is what hides the inner platform's variable.
void FaultPlatform::setEnv(std::string name, std::optional<std::string> value) {
  for (auto& [n, v] : env_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  env_.emplace_back(std::move(name), std::move(value));
}

// inheritedBlock() hands out a view of this vector, so setting a new block invalidates spans given
// out earlier. An empty block is also an answer and keeps the inner platform from being asked.
void FaultPlatform::setInheritedBlock(std::vector<std::uint8_t> block) {
  inheritedBlock_ = std::move(block);
}

void FaultPlatform::setHandleCountAnswer(std::uint32_t answer) {
  handleCountAnswer_ = answer;
}

void FaultPlatform::setCurrentDirectoryAnswer(std::optional<std::string> path) {
  currentDirectoryAnswer_ = std::move(path);
}

void FaultPlatform::setMessageBoxAnswer(std::optional<int> answer) {
  messageBoxAnswer_ = answer;
}

void FaultPlatform::setExitThrows(bool on) {
  exitThrows_ = on;
}

const std::vector<FaultPlatform::Box>& FaultPlatform::boxes() const {
  return boxes_;
}

// Must run exactly once per call, as each run uses up one count. With failCall(kReadFile, 2, 5)
// the first read takes remaining from 2 to 1 and goes ahead; the second takes it to 0, fails with
// 5 and removes the entry.
std::optional<std::uint32_t> FaultPlatform::dueFailure(Call call) {
  std::vector<std::function<void()>> dueActions;
  for (auto it = actions_.begin(); it != actions_.end();) {
    // The && order matters: remaining is decremented only when the kind matches, so calls of other
    // kinds do not use up the count.
    if (it->call == call && --it->remaining == 0) {
      dueActions.push_back(std::move(it->action));
      it = actions_.erase(it);
    } else {
      ++it;
    }
  }
  // Due actions were moved out of actions_ before the first one runs, so no iterator into that
  // vector is live while a test's code executes. They run in the order they were set up, and
  // before the failures are counted.
  for (const std::function<void()>& action : dueActions) action();
  std::optional<std::uint32_t> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!it->shorten && (!it->call || *it->call == call) && --it->remaining == 0) {
      // When several failures fall due on one call, the one set up first gives the error; the
      // others are used up with it.
      if (!due) due = it->value;
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Remembered here, so callers have only to return their failure value for lastError() to give
  // the matching error.
  if (due) injectedError_ = *due;
  return due;
}

// Counts the shortenings only; dueFailure skips these entries, so the two counts never touch each
// other's. The call can be dereferenced unchecked because shortenCall always fills it in.
std::optional<std::uint32_t> FaultPlatform::dueShortening(Call call) {
  std::optional<std::uint32_t> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->shorten && *it->call == call && --it->remaining == 0) {
      // Of several limits due on one call the smallest wins: 200 and 50 give 50.
      due = due ? std::min(*due, it->value) : it->value;
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

// Fits calls whose recorded values are known beforehand, since `a` and `b` are fixed before
// `inner` runs. On an injected failure `inner` is not run, so output parameters such as a position
// or an identity stay as the caller left them. A success in the inner platform does not clear
// injectedError_.
template <class Inner>
bool FaultPlatform::forward(Call call, std::string text, OsHandle handle, std::int64_t a,
                            std::int64_t b, Inner&& inner) {
  if (dueFailure(call)) {
    record(call, std::move(text), handle, a, b, false);
    return false;
  }
  const bool ok = inner();
  // A call that failed in the inner platform leaves the inner's error.
  if (!ok) injectedError_.reset();
  record(call, std::move(text), handle, a, b, ok);
  return ok;
}

void FaultPlatform::record(Call call, std::string text, OsHandle handle, std::int64_t a,
                           std::int64_t b, bool ok) {
  calls_.push_back(CallRecord{call, std::move(text), handle, a, b, ok});
}

// The share mode, attributes and inheritable flag are passed on but do not appear in the record.
OsHandle FaultPlatform::createFile(const char* name, std::uint32_t access, std::uint32_t share,
                                   Disposition disposition, std::uint32_t attributes,
                                   bool inheritable) {
  const auto b = static_cast<std::int64_t>(disposition);
  if (dueFailure(Call::kCreateFile)) {
    record(Call::kCreateFile, textOf(name), kInvalidHandle, access, b, false);
    return kInvalidHandle;
  }
  const OsHandle h = inner_.createFile(name, access, share, disposition, attributes, inheritable);
  const bool ok = h != kInvalidHandle;
  if (!ok) injectedError_.reset();
  record(Call::kCreateFile, textOf(name), h, access, b, ok);
  return h;
}

// Does not use forward, because an injected failure may still have to reach the inner platform.
bool FaultPlatform::closeHandle(OsHandle handle) {
  if (const std::optional<std::uint32_t> error = dueFailure(Call::kCloseHandle)) {
    // A close that fails for another reason than an unknown handle has
    // closed it all the same.
    if (*error != Win32Error::kInvalidHandle) inner_.closeHandle(handle);
    // The result of that inner close is dropped: the call counts as failed, and lastError() still
    // gives the injected error.
    record(Call::kCloseHandle, {}, handle, 0, 0, false);
    return false;
  }
  const bool ok = inner_.closeHandle(handle);
  if (!ok) injectedError_.reset();
  record(Call::kCloseHandle, {}, handle, 0, 0, ok);
  return ok;
}

// `done` must not be null: it is written on an injected failure and read for the record after the
// inner call, whether that succeeded or not.
bool FaultPlatform::readFile(OsHandle handle, void* buffer, std::uint32_t count,
                             std::uint32_t* done) {
  const auto failure = dueFailure(Call::kReadFile);
  // Asked before the failure is acted on, so that a failing read still counts towards a
  // shortening. With a failure on read 1 and a shortening on read 2, read 1 fails and read 2 is
  // cut short.
  const auto limit = dueShortening(Call::kReadFile);
  if (failure) {
    *done = 0;
    record(Call::kReadFile, {}, handle, count, 0, false);
    return false;
  }
  const std::uint32_t asked = limit ? std::min(*limit, count) : count;
  const bool ok = inner_.readFile(handle, buffer, asked, done);
  if (!ok) injectedError_.reset();
  // The record keeps the count the caller asked for, not the reduced one. A read of 512 bytes with
  // a limit of 100 asks the inner platform for 100 and is recorded with 512 in `a` and at most 100
  // in `b`.
  record(Call::kReadFile, {}, handle, count, *done, ok);
  return ok;
}

// Follows the same course as readFile. A shortened write returns true, so only `done` tells the
// caller that bytes are left over.
bool FaultPlatform::writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                              std::uint32_t* done) {
  const auto failure = dueFailure(Call::kWriteFile);
  const auto limit = dueShortening(Call::kWriteFile);
  if (failure) {
    *done = 0;
    record(Call::kWriteFile, {}, handle, count, 0, false);
    return false;
  }
  const std::uint32_t asked = limit ? std::min(*limit, count) : count;
  const bool ok = inner_.writeFile(handle, buffer, asked, done);
  if (!ok) injectedError_.reset();
  record(Call::kWriteFile, {}, handle, count, *done, ok);
  return ok;
}

bool FaultPlatform::setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                                   std::uint32_t* position) {
  return forward(Call::kSetFilePointer, {}, handle, distance, static_cast<std::int64_t>(method),
                 [&] { return inner_.setFilePointer(handle, distance, method, position); });
}

bool FaultPlatform::setEndOfFile(OsHandle handle) {
  return forward(Call::kSetEndOfFile, {}, handle, 0, 0,
                 [&] { return inner_.setEndOfFile(handle); });
}

bool FaultPlatform::getFileSize(OsHandle handle, std::uint32_t* size) {
  if (dueFailure(Call::kGetFileSize)) {
    record(Call::kGetFileSize, {}, handle, 0, 0, false);
    return false;
  }
  const bool ok = inner_.getFileSize(handle, size);
  if (!ok) injectedError_.reset();
  // The size is read only after a success; on failure 0 is recorded and *size is not looked at.
  record(Call::kGetFileSize, {}, handle, 0, ok ? *size : 0, ok);
  return ok;
}

// kUnknown may be a failure or a true answer, and the error code tells them apart. The inner
// platform is asked for it directly, since this class's own lastError() would add a record, count
// against pending failures and might give an injected error.
FileType FaultPlatform::getFileType(OsHandle handle) {
  if (dueFailure(Call::kGetFileType)) {
    record(Call::kGetFileType, {}, handle, 0, 0, false);
    return FileType::kUnknown;
  }
  const FileType type = inner_.getFileType(handle);
  // An unknown type leaves the inner platform's answer in lastError().
  const bool ok = type != FileType::kUnknown || inner_.lastError() == Win32Error::kSuccess;
  // Cleared even when kUnknown is a true answer: a caller that checks lastError() next must see
  // the inner platform's success, not an older injected error.
  if (type == FileType::kUnknown) injectedError_.reset();
  record(Call::kGetFileType, {}, handle, 0, static_cast<std::int64_t>(type), ok);
  return type;
}

std::uint32_t FaultPlatform::getFileAttributes(const char* name) {
  if (dueFailure(Call::kGetFileAttributes)) {
    record(Call::kGetFileAttributes, textOf(name), kInvalidHandle, 0, kInvalidAttributes, false);
    return kInvalidAttributes;
  }
  const std::uint32_t attributes = inner_.getFileAttributes(name);
  const bool ok = attributes != kInvalidAttributes;
  if (!ok) injectedError_.reset();
  record(Call::kGetFileAttributes, textOf(name), kInvalidHandle, 0, attributes, ok);
  return attributes;
}

bool FaultPlatform::deleteFile(const char* name) {
  return forward(Call::kDeleteFile, textOf(name), kInvalidHandle, 0, 0,
                 [&] { return inner_.deleteFile(name); });
}

bool FaultPlatform::moveFile(const char* from, const char* to) {
  return forward(Call::kMoveFile, textOf(from) + "|" + textOf(to), kInvalidHandle, 0, 0,
                 [&] { return inner_.moveFile(from, to); });
}

bool FaultPlatform::replaceFile(const char* from, const char* to) {
  return forward(Call::kReplaceFile, textOf(from) + "|" + textOf(to), kInvalidHandle, 0, 0,
                 [&] { return inner_.replaceFile(from, to); });
}

bool FaultPlatform::fileIdentity(OsHandle handle, FileIdentity* identity) {
  return forward(Call::kFileIdentity, {}, handle, 0, 0,
                 [&] { return inner_.fileIdentity(handle, identity); });
}

bool FaultPlatform::nameIdentity(const char* name, FileIdentity* identity) {
  return forward(Call::kNameIdentity, textOf(name), kInvalidHandle, 0, 0,
                 [&] { return inner_.nameIdentity(name, identity); });
}

bool FaultPlatform::createDirectory(const char* name) {
  return forward(Call::kCreateDirectory, textOf(name), kInvalidHandle, 0, 0,
                 [&] { return inner_.createDirectory(name); });
}

bool FaultPlatform::removeDirectory(const char* name) {
  return forward(Call::kRemoveDirectory, textOf(name), kInvalidHandle, 0, 0,
                 [&] { return inner_.removeDirectory(name); });
}

// Goes to the inner platform even while a fixed currentDirectory answer is set; that answer does
// not follow the change.
bool FaultPlatform::setCurrentDirectory(const char* name) {
  return forward(Call::kSetCurrentDirectory, textOf(name), kInvalidHandle, 0, 0,
                 [&] { return inner_.setCurrentDirectory(name); });
}

std::optional<std::string> FaultPlatform::currentDirectory() {
  if (dueFailure(Call::kCurrentDirectory)) {
    record(Call::kCurrentDirectory, {}, kInvalidHandle, 0, 0, false);
    return std::nullopt;
  }
  // A fixed answer comes after dueFailure, so an injected failure takes precedence over it. An
  // empty path is still an answer and is recorded as a success.
  std::optional<std::string> path =
      currentDirectoryAnswer_ ? currentDirectoryAnswer_ : inner_.currentDirectory();
  if (!path) injectedError_.reset();
  record(Call::kCurrentDirectory, path.value_or(std::string()), kInvalidHandle, 0, 0,
         path.has_value());
  return path;
}

// The inner platform gets the four halves unchanged; only the record joins them into one offset
// and one length.
bool FaultPlatform::lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                             std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  return forward(
      Call::kLockFile, {}, handle, wide(offsetLow, offsetHigh), wide(lengthLow, lengthHigh),
      [&] { return inner_.lockFile(handle, offsetLow, offsetHigh, lengthLow, lengthHigh); });
}

// Recorded in the same form as lockFile, so a test can pair a lock with its unlock by comparing
// handle, `a` and `b`.
bool FaultPlatform::unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                               std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  return forward(
      Call::kUnlockFile, {}, handle, wide(offsetLow, offsetHigh), wide(lengthLow, lengthHigh),
      [&] { return inner_.unlockFile(handle, offsetLow, offsetHigh, lengthLow, lengthHigh); });
}

bool FaultPlatform::duplicateHandle(OsHandle handle, OsHandle* duplicate) {
  if (dueFailure(Call::kDuplicateHandle)) {
    *duplicate = kInvalidHandle;
    record(Call::kDuplicateHandle, {}, handle, 0, kInvalidHandle, false);
    return false;
  }
  const bool ok = inner_.duplicateHandle(handle, duplicate);
  if (!ok) injectedError_.reset();
  // *duplicate is read only after a success, as the inner platform may not have set it otherwise.
  record(Call::kDuplicateHandle, {}, handle, 0, ok ? *duplicate : kInvalidHandle, ok);
  return ok;
}

// Counted like other calls, so a failure for any kind can fall due here: after failCall(nullopt,
// 2, 5), a createFile followed by lastError() makes the latter the failing call.
std::uint32_t FaultPlatform::lastError() {
  if (const auto due = dueFailure(Call::kLastError)) {
    record(Call::kLastError, {}, kInvalidHandle, *due, 0, false);
    // dueFailure has stored this error as well, so the next lastError() repeats it unless an inner
    // failure clears it in between.
    return *due;
  }
  // Reading does not clear the injected error; repeated queries give the same value.
  const std::uint32_t error = injectedError_ ? *injectedError_ : inner_.lastError();
  record(Call::kLastError, {}, kInvalidHandle, error, 0, true);
  return error;
}

OsHandle FaultPlatform::getStdHandle(StdStream stream) {
  const auto a = static_cast<std::int64_t>(stream);
  if (dueFailure(Call::kGetStdHandle)) {
    record(Call::kGetStdHandle, {}, kInvalidHandle, a, 0, false);
    return kInvalidHandle;
  }
  const OsHandle h = inner_.getStdHandle(stream);
  // Recorded as ok whatever handle came back, so a false ok here marks an injected failure.
  record(Call::kGetStdHandle, {}, h, a, 0, true);
  return h;
}

std::span<const std::uint8_t> FaultPlatform::inheritedBlock() {
  if (dueFailure(Call::kInheritedBlock)) {
    record(Call::kInheritedBlock, {}, kInvalidHandle, 0, 0, false);
    return {};
  }
  const std::span<const std::uint8_t> block =
      inheritedBlock_ ? std::span<const std::uint8_t>(*inheritedBlock_) : inner_.inheritedBlock();
  // The record's `a` holds the size of the block in bytes.
  record(Call::kInheritedBlock, {}, kInvalidHandle, static_cast<std::int64_t>(block.size()), 0,
         true);
  return block;
}

std::uint32_t FaultPlatform::setHandleCount(std::uint32_t count) {
  if (dueFailure(Call::kSetHandleCount)) {
    record(Call::kSetHandleCount, {}, kInvalidHandle, count, 0, false);
    return 0;
  }
  const std::uint32_t answer =
      handleCountAnswer_ ? *handleCountAnswer_ : inner_.setHandleCount(count);
  // An answer of 0 from here is recorded as ok, which tells it from the 0 of an injected failure.
  record(Call::kSetHandleCount, {}, kInvalidHandle, count, answer, true);
  return answer;
}

std::string FaultPlatform::moduleFileName() {
  if (dueFailure(Call::kModuleFileName)) {
    record(Call::kModuleFileName, {}, kInvalidHandle, 0, 0, false);
    return {};
  }
  std::string name = inner_.moduleFileName();
  record(Call::kModuleFileName, name, kInvalidHandle, 0, 0, true);
  return name;
}

LocalTime FaultPlatform::localTime() {
  if (dueFailure(Call::kLocalTime)) {
    record(Call::kLocalTime, {}, kInvalidHandle, 0, 0, false);
    return {};
  }
  const LocalTime t = localTime_ ? *localTime_ : inner_.localTime();
  // The time given is not in the record; it shows only that the clock was asked.
  record(Call::kLocalTime, {}, kInvalidHandle, 0, 0, true);
  return t;
}

std::optional<std::string> FaultPlatform::getEnv(const char* name) {
  if (dueFailure(Call::kGetEnv)) {
    record(Call::kGetEnv, textOf(name), kInvalidHandle, 0, 0, false);
    return std::nullopt;
  }
  std::optional<std::string> value;
  const std::string key = textOf(name);
  const auto it =
      std::find_if(env_.begin(), env_.end(), [&](const auto& e) { return e.first == key; });
  // Tests whether an override exists, not whether it has a value: one that holds nothing means
  // unset, and must not fall through to the inner platform.
  if (it != env_.end())
    value = it->second;
  else
    value = inner_.getEnv(name);
  // The value itself is not recorded, only whether there is one. An unset variable is an ordinary
  // answer, so ok is true.
  record(Call::kGetEnv, key, kInvalidHandle, 0, value.has_value() ? 1 : 0, true);
  return value;
}

std::string FaultPlatform::systemName() {
  if (dueFailure(Call::kSystemName)) {
    record(Call::kSystemName, {}, kInvalidHandle, 0, 0, false);
    return {};
  }
  std::string name = inner_.systemName();
  record(Call::kSystemName, name, kInvalidHandle, 0, 0, true);
  return name;
}

std::uint64_t FaultPlatform::availableMemory() {
  if (dueFailure(Call::kAvailableMemory)) {
    record(Call::kAvailableMemory, {}, kInvalidHandle, 0, 0, false);
    return 0;
  }
  const std::uint64_t bytes = inner_.availableMemory();
  // The record's field is signed: amounts above INT64_MAX are capped there so that they do not
  // turn negative. The caller still gets the full number.
  const auto b = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
  record(Call::kAvailableMemory, {}, kInvalidHandle, 0, b, true);
  return bytes;
}

// Recorded first, since control does not come back here after the throw or the inner exit. The
// exception unwinds through the callers, so a noexcept function on the way would terminate the
// test.
void FaultPlatform::exitProcess(int code) {
  record(Call::kExitProcess, {}, kInvalidHandle, code, 0, true);
  if (exitThrows_) throw ProcessExit{code};
  inner_.exitProcess(code);
  // The inner platform does not come back from its exit.
  std::abort();
}

void FaultPlatform::exitBySignal(int signal) {
  record(Call::kExitBySignal, {}, kInvalidHandle, signal, 0, true);
  // Follows the shell convention for a process ended by a signal: signal 2 gives code 130.
  if (exitThrows_) throw ProcessExit{128 + signal, signal};
  inner_.exitBySignal(signal);
  std::abort();
}

WindowHandle FaultPlatform::activeWindow() {
  if (dueFailure(Call::kActiveWindow)) {
    record(Call::kActiveWindow, {}, kInvalidHandle, 0, 0, false);
    return 0;
  }
  const WindowHandle w = inner_.activeWindow();
  record(Call::kActiveWindow, {}, kInvalidHandle, 0, w, true);
  return w;
}

int FaultPlatform::messageBox(WindowHandle owner, const char* text, const char* title,
                              std::uint32_t style) {
  // Noted before dueFailure, so boxes() also lists a box whose call then fails. The strings are
  // copied, as the caller's pointers need not outlive the call.
  boxes_.push_back(Box{owner, textOf(text), textOf(title), style});
  if (dueFailure(Call::kMessageBox)) {
    record(Call::kMessageBox, textOf(text), kInvalidHandle, style, 0, false);
    return 0;
  }
  const int answer =
      messageBoxAnswer_ ? *messageBoxAnswer_ : inner_.messageBox(owner, text, title, style);
  // An answer of 0 counts as a failure here, even when it was set through setMessageBoxAnswer.
  record(Call::kMessageBox, textOf(text), kInvalidHandle, style, answer, answer != 0);
  return answer;
}

}  // namespace qn::platform
