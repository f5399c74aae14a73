// The operating system, as the runtime sees it.
//
// Every call that the runtime makes of the operating system goes through this
// interface; no other part of the program includes an OS header. The calls are
// shaped after the Win32 functions the runtime was designed against, so that
// one implementation forwards to KERNEL32/USER32 and another emulates the same
// behaviour on POSIX. A third, FaultPlatform (testing/fault_platform.h), wraps either
// of them for tests: it records every call and can fail any chosen one.
//
// Errors: a call that fails returns its failure value and leaves a Win32 error
// number (see Win32Error) for lastError(), like GetLastError. A successful call
// may leave lastError() unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qn::platform {

// An operating-system file handle: a Win32 HANDLE, or a POSIX descriptor.
using OsHandle = std::intptr_t;
inline constexpr OsHandle kInvalidHandle = -1;

// A window handle; 0 is no window.
using WindowHandle = std::intptr_t;

// The line end of text written for a person on the standard error stream (a
// box that could not be shown, a setting or a stream that could not be
// used): the system's own, so that the usual tools read such lines. The
// program's diagnostic lines (the switches' lines, the memory report, the
// unrecoverable error) end with CR LF on every system.
#ifdef _WIN32
inline constexpr std::string_view kMessageLineEnd = "\r\n";
#else
inline constexpr std::string_view kMessageLineEnd = "\n";
#endif

// Win32 error numbers that the runtime meets. The POSIX platform maps errno
// onto these, so that the file layer's error table applies unchanged.
namespace Win32Error {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kInvalidFunction = 1;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kTooManyOpenFiles = 4;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kWriteProtect = 19;
inline constexpr std::uint32_t kReadFault = 30;  // no closer row: maps to code 19
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;
inline constexpr std::uint32_t kFileExists = 80;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kOpenFailed = 110;
inline constexpr std::uint32_t kNotLocked = 158;
inline constexpr std::uint32_t kDiskFull = 112;
inline constexpr std::uint32_t kInvalidName = 123;
inline constexpr std::uint32_t kNoData = 232;  // ERROR_NO_DATA: a write to a pipe with no reader
inline constexpr std::uint32_t kDirNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kFilenameTooLong = 206;
inline constexpr std::uint32_t kDirectory = 267;  // ERROR_DIRECTORY: the name is no directory
}  // namespace Win32Error

// Access rights for createFile (GENERIC_READ, GENERIC_WRITE), as bits.
inline constexpr std::uint32_t kAccessRead = 1;
inline constexpr std::uint32_t kAccessWrite = 2;

// Sharing for createFile (FILE_SHARE_READ, FILE_SHARE_WRITE), as bits.
inline constexpr std::uint32_t kShareRead = 1;
inline constexpr std::uint32_t kShareWrite = 2;

// File attributes (FILE_ATTRIBUTE_*).
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
// What a file has from the moment it is made (FILE_ATTRIBUTE_ARCHIVE).
inline constexpr std::uint32_t kAttrArchive = 0x20;
// For a file made new: no attribute of its own (FILE_ATTRIBUTE_NORMAL).
inline constexpr std::uint32_t kAttrNormal = 0x80;
// What getFileAttributes returns for a name that does not exist.
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// What createFile does with the name. The creates (every disposition but
// kOpenExisting) never refuse the file they have just made themselves,
// whatever permissions it was given; a file found at the name keeps the
// read-only rule.
enum class Disposition {
  // OPEN_EXISTING: fail when the file is missing. A symbolic link is
  // followed.
  kOpenExisting,
  // CREATE_ALWAYS: make the file, or truncate it to length 0. Never through
  // a symbolic link: a link found at the name, wherever it leads and even
  // when it appears there just before the call, is neither followed nor
  // changed, and the call fails with kAccessDenied. The same for a file
  // found there with more than one name (a hard link: st_nlink,
  // nNumberOfLinks), which is not the name's own either. A file found is
  // judged on its handle before anything cuts it. For the names the program
  // chooses itself.
  kCreateAlways,
  // CREATE_NEW: make the file; fail (kFileExists) when the name exists in
  // any form, a link to nowhere included, which is never followed.
  kCreateNew,
  // CREATE_ALWAYS that follows a symbolic link at the name, making or
  // truncating the file it leads to. For a name the user gives, who may
  // point it anywhere on purpose.
  kCreateAlwaysThroughLink,
};

enum class FileType { kUnknown, kDisk, kChar, kPipe };

// What tells one file from every other: the volume it is on and its number
// there (st_dev and st_ino; on Windows the volume serial number and the
// 128-bit file ID of FILE_ID_INFO, where ReFS needs all of it, else the file
// index of BY_HANDLE_FILE_INFORMATION), the same through every name and
// handle of the file; and how many names the file has (st_nlink,
// nNumberOfLinks), which is no part of the identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint32_t links = 0;
  std::uint64_t indexHigh = 0;  // the upper half of a 128-bit file ID, else 0
};

// Whether two identities are of one file.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index && a.indexHigh == b.indexHigh;
}

enum class MoveMethod { kBegin, kCurrent, kEnd };

enum class StdStream { kInput, kOutput, kError };

// Message box styles (MB_*).
inline constexpr std::uint32_t kMbIconHand = 0x10;
inline constexpr std::uint32_t kMbIconInformation = 0x40;

struct LocalTime {
  std::uint16_t year = 0;    // e.g. 2025
  std::uint16_t month = 0;   // 1 to 12
  std::uint16_t day = 0;     // 1 to 31
  std::uint16_t hour = 0;    // 0 to 23
  std::uint16_t minute = 0;  // 0 to 59
  std::uint16_t second = 0;  // 0 to 59
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Files (KERNEL32) ----

  // CreateFileA. `access` is a sum of kAccess* bits, `share` of kShare* bits,
  // `attributes` the kAttr* value given to a new file. The handle is made
  // inheritable when `inheritable` is true. Returns kInvalidHandle on
  // failure.
  //
  // Names, for every call of a file or folder by name: 8-bit strings passed
  // unchanged; "\" and "/" both separate path parts. Both systems refuse a
  // name containing '*' or '?' (kInvalidName) and an empty name
  // (kPathNotFound; the folder calls say their own), and take a name that
  // ends in a separator for a folder's: one that names a file, or for a
  // create nothing yet, is refused with kInvalidName. Every other rule of
  // names is the system's own, the same on both where the file system
  // allows it (the table "Names on the two systems" in docs/windows.md): Windows
  // ignores letter case and trailing dots and spaces, reads "NUL", "CON" and
  // the like as devices, refuses '<', '>', '|', '"' and control characters
  // (kInvalidName) and longer paths than MAX_PATH (kFilenameTooLong), and
  // reads ':' as a drive or a data stream; POSIX takes all of these as they
  // stand.
  // kCreateAlways and kCreateNew make no file where a link leads, and a file
  // they find is judged on its handle before anything in it changes.
  virtual OsHandle createFile(const char* name, std::uint32_t access, std::uint32_t share,
                              Disposition disposition, std::uint32_t attributes,
                              bool inheritable) = 0;

  // CloseHandle. False on failure. A handle that the system knew is closed
  // even when the call fails (POSIX frees a descriptor whatever close
  // reports); after kInvalidHandle nothing was closed.
  virtual bool closeHandle(OsHandle handle) = 0;

  // ReadFile: one read of up to `count` bytes into `buffer`; `*done` is the
  // number delivered (0 at the end of the file). False on failure.
  virtual bool readFile(OsHandle handle, void* buffer, std::uint32_t count,
                        std::uint32_t* done) = 0;

  // WriteFile: one write of `count` bytes; `*done` is the number written.
  // False on failure; a pipe whose reading end is closed gives kNoData.
  virtual bool writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                         std::uint32_t* done) = 0;

  // SetFilePointer with no high part. On success `*position` is the new
  // position from the start of the file. False on failure (a position before
  // the start, or beyond what 32 bits hold).
  virtual bool setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                              std::uint32_t* position) = 0;

  // SetEndOfFile: the file's length becomes its current position. A handle
  // that may not write gives kAccessDenied.
  virtual bool setEndOfFile(OsHandle handle) = 0;

  // GetFileSize (low 32 bits only). False on failure.
  virtual bool getFileSize(OsHandle handle, std::uint32_t* size) = 0;

  // GetFileType. With kUnknown, lastError() tells a failed query (its error)
  // from a type the system has no name for (kSuccess), as GetLastError does.
  virtual FileType getFileType(OsHandle handle) = 0;

  // GetFileAttributesA: kInvalidAttributes when the name does not exist
  // (always for a name containing '*' or '?'). A folder gives
  // kAttrDirectory, anything else kAttrArchive, with kAttrReadOnly when it
  // may not be written: what Windows gives a file from the moment it is
  // made. A symbolic link is looked at
  // itself, not followed: a link exists even when it leads nowhere, and it
  // is a directory only when it leads to one. These are the bits to test:
  // Windows answers with the bits it keeps besides (hidden 0x2, system 0x4,
  // and for a link FILE_ATTRIBUTE_REPARSE_POINT, 0x400, so that a link to a
  // folder gives 0x410 there and 0x10 on POSIX).
  virtual std::uint32_t getFileAttributes(const char* name) = 0;

  // DeleteFileA (a symbolic link is removed itself, never what it leads to;
  // where the system cannot remove a link as itself it is not removed, and
  // the call fails with kAccessDenied; a link to a directory is a
  // directory's name, which it refuses with kAccessDenied as it refuses a
  // directory), MoveFileA (a source that is a link is
  // moved itself or, the same way, not at all). False on failure. For
  // MoveFileA a missing source gives kFileNotFound (kPathNotFound when a
  // directory on its way is missing), an existing target kAlreadyExists
  // (but a name moved onto itself is left as it is, and the move succeeds),
  // and a missing directory on the target's way kPathNotFound. A file that
  // is open elsewhere is refused on Windows (kSharingViolation, or
  // kAccessDenied for a target replaced), never on POSIX.
  virtual bool deleteFile(const char* name) = 0;
  virtual bool moveFile(const char* from, const char* to) = 0;

  // MoveFileExA with MOVEFILE_REPLACE_EXISTING: renames `from` to `to`,
  // replacing an existing file of that name in one step. A target that is a
  // symbolic link is replaced itself, never written through. False on
  // failure, with the errors of moveFile; a directory or a read-only file as
  // target is not replaced (kAccessDenied), as deleteFile removes neither.
  virtual bool replaceFile(const char* from, const char* to) = 0;

  // GetFileInformationByHandle: the identity of the open file `handle`.
  // False on failure.
  virtual bool fileIdentity(OsHandle handle, FileIdentity* identity) = 0;

  // The identity of what `name` names itself: a symbolic link is looked at,
  // not followed, as getFileAttributes looks at it, so that a link at the
  // name is never taken for the file it leads to. False on failure, with
  // the errors of getFileAttributes for a name that does not exist.
  virtual bool nameIdentity(const char* name, FileIdentity* identity) = 0;

  // ---- Directories (KERNEL32) ----
  // Names as for createFile: "\" and "/" both separate path parts, and a
  // name containing '*' or '?' is refused with kInvalidName.

  // CreateDirectoryA with no security attributes: makes one directory.
  // False on failure: a name that exists (directory or file) gives
  // kAlreadyExists; a missing directory on the way, or an empty name,
  // kPathNotFound.
  virtual bool createDirectory(const char* name) = 0;

  // RemoveDirectoryA: removes an empty directory; a symbolic link to one is
  // removed itself or not at all (kAccessDenied), never the directory it
  // leads to. False on failure: one that is not empty gives kDirNotEmpty; a
  // name that is no directory kDirectory; a missing name kFileNotFound
  // (kPathNotFound when a directory on its way is missing); an empty name
  // kInvalidName; the process's current directory kSharingViolation
  // (Windows holds it open).
  virtual bool removeDirectory(const char* name) = 0;

  // SetCurrentDirectoryA: a relative name is taken from the current
  // directory. False on failure, with the errors of removeDirectory for a
  // missing name, one that is no directory and an empty one.
  virtual bool setCurrentDirectory(const char* name) = 0;

  // GetCurrentDirectoryA: the full path of the current directory as the
  // system gives it, of any length: "C:\DATA" on Windows, "/home/data" on
  // POSIX; a root keeps its separator ("C:\", "/"). Nothing on failure.
  virtual std::optional<std::string> currentDirectory() = 0;

  // LockFile / UnlockFile on a byte range. Locks are exclusive, whatever the
  // handle's access, and belong to the open (the handle and its duplicates).
  // False on failure: a range that overlaps one locked through any handle,
  // this one too, gives kLockViolation; an unlock of a range that is not
  // locked through this open exactly as given gives kNotLocked. A range may
  // reach the last offset, 2^64 - 1, but not wrap past it
  // (kInvalidParameter).
  virtual bool lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                        std::uint32_t lengthLow, std::uint32_t lengthHigh) = 0;
  virtual bool unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                          std::uint32_t lengthLow, std::uint32_t lengthHigh) = 0;

  // DuplicateHandle within the current process (GetCurrentProcess as source
  // and target), same access, inheritable. False on failure.
  virtual bool duplicateHandle(OsHandle handle, OsHandle* duplicate) = 0;

  // GetLastError: the Win32 error number left by the last failed call.
  virtual std::uint32_t lastError() = 0;

  // The system's own words for `error`, a Win32 error number that a call of
  // this platform left, for a message to the user: without a line end or a
  // final full stop. Not a call of the system that can fail: "error N" where
  // the system has no words for the number.
  virtual std::string errorText(std::uint32_t error);

  // ---- Process (KERNEL32) ----

  // GetStdHandle. May return kInvalidHandle or 0 when the stream is missing.
  virtual OsHandle getStdHandle(StdStream stream) = 0;

  // GetStartupInfoA's cbReserved2/lpReserved2: the inherited descriptor block
  // as raw bytes, empty when there is none (always empty on POSIX). The block
  // is a 32-bit count, count flag bytes, then count handles of
  // sizeof(OsHandle) bytes each.
  virtual std::span<const std::uint8_t> inheritedBlock() = 0;

  // SetHandleCount: returns the number of handles available (its argument on
  // POSIX and on 32-bit Windows).
  virtual std::uint32_t setHandleCount(std::uint32_t count) = 0;

  // GetModuleFileNameA: the full path of the program's own file.
  virtual std::string moduleFileName() = 0;

  // GetLocalTime.
  virtual LocalTime localTime() = 0;

  // The value of an environment variable, or nothing when it is not set.
  virtual std::optional<std::string> getEnv(const char* name) = 0;

  // A short name of the operating system and its version, for the
  // identification lines of the INFO switch.
  virtual std::string systemName() { return "unknown"; }

  // The physical memory available now, in bytes; 0 when not known.
  virtual std::uint64_t availableMemory() { return 0; }

  // Whether the program has a console: true for a POSIX program, whose
  // standard output reaches the user; false for the Windows GUI program,
  // which speaks to its user through message boxes only.
  virtual bool hasConsole() = 0;

  // The standard process exit: flushes and closes the standard streams and
  // ends the process with `code`. Never returns.
  [[noreturn]] virtual void exitProcess(int code) = 0;

  // The signal by which the process was asked from outside to end, or 0
  // when none was: on POSIX the first SIGINT, SIGTERM, SIGHUP, SIGUSR1,
  // SIGUSR2 or SIGALRM caught since start-up (one that was ignored at start
  // stays ignored and is never caught; a later one changes nothing). Asks
  // the system nothing. A Windows GUI process meets no such request: no
  // console event reaches a process without a console, and the end of the
  // session or TerminateProcess ends it at once, as SIGKILL ends a POSIX
  // one; its platform always answers 0.
  virtual int quitSignal() = 0;

  // Ends the process as `signal`, a number that quitSignal gave, would have
  // ended it: the standard streams flushed as by exitProcess, then on POSIX
  // the signal's default action put back and the signal raised again, so
  // that a shell sees the status 128 + signal. Never returns.
  [[noreturn]] virtual void exitBySignal(int signal) = 0;

  // ---- Windows (USER32) ----

  // GetActiveWindow: the calling thread's active window, or 0.
  virtual WindowHandle activeWindow() = 0;

  // MessageBoxA: shows a modal box and returns the button that closed it
  // (1 for OK), or 0 when no box could be shown. `style` is kMbIcon* (MB_OK
  // is 0).
  virtual int messageBox(WindowHandle owner, const char* text, const char* title,
                         std::uint32_t style) = 0;
};

}  // namespace qn::platform
