// The platform on POSIX systems: the Win32-shaped calls of Platform carried
// out with POSIX ones, keeping the Win32 behaviours the runtime relies on.
//
// - "\" and "/" both separate the parts of a path.
// - A name holding '*' or '?' never exists and cannot be opened, made,
//   deleted or moved (kInvalidName). An empty name is a path not found. A
//   name that ends in a separator is a folder's: one that names a file, or
//   for a create nothing yet, is an invalid name. Every other name is taken
//   as it stands, as POSIX takes it: letter case, trailing dots and spaces,
//   device names of Windows ("NUL", "CON"), the characters '<', '>', '|',
//   '"', ':' and control characters, and paths longer than Windows' 260
//   characters (platform.h says what Windows does with them instead).
// - A directory cannot be opened as a file (kAccessDenied).
// - No open waits: a FIFO opens at once whether or not its other end is open
//   (for writing with no reader it fails at once), and a descriptor that may
//   read it stays non-blocking, so that no read of it waits either;
//   getFileType calls it a pipe. Files, devices and write-only pipes are
//   read and written blocking, as in Win32.
// - A symbolic link is seen as itself by getFileAttributes and deleteFile,
//   as Win32 sees a link (one to a directory is a directory's name: removed
//   by removeDirectory, the link itself, and refused by deleteFile), and a
//   create (kCreateAlways, kCreateNew) or a replacing rename never writes
//   through one. A create first makes the file with O_EXCL, which refuses
//   any link, and otherwise opens what it finds with O_NOFOLLOW: a link
//   there, even one planted after the name was looked at or erased, fails
//   the create (kAccessDenied) and is left as it is. So does a regular file
//   found with more than one name (a hard link). Only
//   kCreateAlwaysThroughLink follows a link. A file found is never
//   truncated by the open itself, only once it is judged.
// - What is found at a name is judged on the open descriptor (fstat), never
//   on an earlier look at the name.
// - The read-only attribute: a new file made with kAttrReadOnly gets no write
//   permission, and a file without write permission cannot be opened for
//   writing, truncated or deleted (kAccessDenied), whoever runs the program.
//   A create never refuses the file it has just made, whatever permissions
//   the umask left it: only the files it finds keep the rule.
// - getFileAttributes gives a file kAttrArchive, as Windows gives every file
//   it makes, with kAttrReadOnly when the file has no write permission.
// - MoveFile never replaces an existing target (kAlreadyExists), but a name
//   moved onto itself (the same directory entry, not another link to the
//   file) succeeds and changes nothing. A file open elsewhere is deleted,
//   moved and replaced all the same, where Windows refuses.
// - A write to a pipe whose reader is gone fails with kNoData (EPIPE).
// - The directory calls give the errors of their Win32 models where errno
//   tells less: an existing name or a missing path on mkdir, a name that is
//   no directory on rmdir and chdir (kDirectory). The process's current
//   directory is not removed (kSharingViolation), as Windows, which holds it
//   open, refuses; the current directories of other processes are not
//   known.
// - LockFile takes an exclusive byte-range lock for the open (the handle and
//   its duplicates), whatever the handle's access: a range that overlaps one
//   locked through any open, in this process or another, or through the same
//   handle, gives kLockViolation, and UnlockFile of a range not locked
//   through that open exactly as given gives kNotLocked. A range may reach
//   the last offset of 64 bits, as in Win32; the system's locks reach
//   INT64_MAX, and what lies beyond is locked between the opens of this
//   process only, and so are ranges of no bytes, one of which conflicts
//   with a range that holds its offset past its first byte
//   (byte_range_locks.h says how). Locks are advisory: they do not stop
//   reads or writes of other opens. Sharing modes of createFile are not
//   enforced.
// - lastError() gives Win32 error numbers mapped from errno; a missing
//   directory on the way of a name gives kPathNotFound, as in Win32.
// - SetHandleCount returns its argument; there is no inherited descriptor
//   block.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/boxes/posix_boxes.h"
#include "platform/platform.h"
#include "platform/posix/byte_range_locks.h"
#include "platform/posix/system_path.h"

namespace qn::platform {

// The Win32 error number for an errno value: ENOENT 2, ENOTDIR 3,
// EMFILE/ENFILE 4, EACCES/EPERM/EISDIR 5, EBADF 6, ENOMEM 8, EROFS 19,
// EEXIST 80, EINVAL 87, ENOSPC/EFBIG/EDQUOT 112, ENOTEMPTY 145,
// ENAMETOOLONG 206, EPIPE 232, any other kReadFault (30).
std::uint32_t win32ErrorFromErrno(int error);

class PosixPlatform : public Platform {
 public:
  // Sets up the message boxes (which read their settings now).
  PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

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
  OsHandle getStdHandle(StdStream stream) override;
  std::span<const std::uint8_t> inheritedBlock() override;
  std::uint32_t setHandleCount(std::uint32_t count) override;
  std::string moduleFileName() override;
  LocalTime localTime() override;
  std::optional<std::string> getEnv(const char* name) override;
  // The kernel's name and release, from uname.
  std::string systemName() override;
  // The physical memory available now: MemAvailable of /proc/meminfo (free
  // memory and what caches give back), else the free pages from sysconf.
  std::uint64_t availableMemory() override;
  // strerror's text for the errno behind the last failure when `error` is
  // what it left, else for the errno that stands for `error`.
  std::string errorText(std::uint32_t error) override;
  bool hasConsole() override { return true; }
  [[noreturn]] void exitProcess(int code) override;
  int quitSignal() override;
  [[noreturn]] void exitBySignal(int signal) override;
  WindowHandle activeWindow() override;
  int messageBox(WindowHandle owner, const char* text, const char* title,
                 std::uint32_t style) override;

 private:
  // Records errno (mapped) as the last error; returns false for use in
  // `return fail();`.
  bool failWithErrno();
  // The same after a call on `path`: ENOENT gives kPathNotFound when a
  // directory on the way is missing.
  bool failWithErrno(const SystemPath& path);
  bool fail(std::uint32_t error);
  // Whether `path`, made of the name of a file call, is one the system can
  // be asked about; false with the error left: kInvalidName for a missing
  // name or a wildcard, kPathNotFound for an empty name.
  bool usable(const SystemPath& path);
  // Whether a move's source and target are usable, and the refusal of a
  // source named as a folder that is a file; false with the error left.
  bool movePaths(const SystemPath& source, const SystemPath& target);
  // The descriptor behind `handle`, or -1 (kInvalidHandle left) when it
  // cannot be one.
  int descriptor(OsHandle handle);

  // One call each of the system on a descriptor, for the calls defined in
  // this header, which needs no system header so: close; read, again when a
  // signal interrupts it; write; lseek from the start or the current place;
  // fcntl F_DUPFD from 0 (made with syscall(2) on 64-bit Linux, through the
  // C library's function elsewhere, as are the others). Each is put in place
  // by the link.
  static int closeDescriptor(int fd);
  static std::ptrdiff_t readDescriptor(int fd, void* buffer, std::uint32_t count);
  static std::ptrdiff_t writeDescriptor(int fd, const void* buffer, std::uint32_t count);
  static std::int64_t seekDescriptor(int fd, std::int32_t distance, MoveMethod method);
  static int duplicateDescriptor(int fd);
  // Whether `handle` can be a descriptor: the range of an int from 0.
  static bool isDescriptor(OsHandle handle) { return handle >= 0 && handle <= INT_MAX; }
  // lstat of `path`: 0 with its st_mode, or -1 (errno).
  static int nameMode(const char* path, std::uint32_t* mode);
  // The attributes of what `path`, a path as the system takes it, names: a
  // file of mode `mode` (st_mode).
  std::uint32_t attributesOf(const char* path, std::uint32_t mode);
  // The failure of the look at a name in the current folder (errno).
  [[gnu::noinline]] std::uint32_t plainLookFailed();
  // getFileAttributes but the usual look, which the inline part makes.
  [[gnu::noinline]] std::uint32_t attributesOther(const char* name);
  // The failure of a read that gave -1 (errno).
  [[gnu::noinline]] bool readFailed(int fd);

  // What createFile asks of the system's open, from its arguments: the
  // flags and permissions of the open every call makes, worked out at once,
  // and what only a file found at the name needs, when it is asked for.
  struct OpenRequest {
    int flags = 0;           // the access, O_NOCTTY, O_NONBLOCK, O_CLOEXEC
    std::uint32_t mode = 0;  // the permissions of a file made new
    std::uint32_t access = 0;
    Disposition disposition = Disposition::kOpenExisting;

    bool wantRead() const { return (access & kAccessRead) != 0; }
    bool wantWrite() const { return (access & kAccessWrite) != 0; }
    bool create() const { return disposition != Disposition::kOpenExisting; }
    bool createNew() const { return disposition == Disposition::kCreateNew; }
    bool throughLink() const { return disposition == Disposition::kCreateAlwaysThroughLink; }
    // For a create's open of a file found at the name.
    int foundFlags() const;
  };
  OpenRequest openRequest(std::uint32_t access, Disposition disposition, std::uint32_t attributes,
                          bool inheritable) const;
  // A create's open: the descriptor (-1 with errno on failure), and whether
  // this open has just made the file.
  struct Opened {
    int fd;
    bool made;
  };
  // The open of a create that makes the file new, with O_EXCL: the
  // descriptor, or -1 (errno).
  static int openNew(const char* path, const OpenRequest& request);
  // A create's open, after its first open that makes the file new gave
  // `made` (-1: failed, with errno as it left it).
  Opened openForCreate(const SystemPath& path, const OpenRequest& request, int made);
  // createFile but the usual create, which the inline part makes itself.
  [[gnu::noinline]] OsHandle createOther(const char* name, std::uint32_t access,
                                         Disposition disposition, std::uint32_t attributes,
                                         bool inheritable);
  // The rest of a create of `name`, a name in the current folder, whose
  // first open gave `made` (-1: failed, with errno as it left it), and the
  // handle it ends with.
  [[gnu::noinline]] OsHandle createRest(const char* name, const OpenRequest& request, int made);
  // The handle of the open `opened` of `path`, judged and taken, or
  // kInvalidHandle with the error left.
  OsHandle takeOpened(const SystemPath& path, const OpenRequest& request, Opened opened);
  // The mode (st_mode) of a file a create has just made: a regular file.
  static constexpr std::uint32_t kMadeFileMode = 0100000;
  // The descriptor `fd` of a file that this open has just made, taken.
  OsHandle takeMade(int fd) {
    locks_.forget(fd);  // a new description, with no locks
    lastOpened_ = OpenedFile{fd, kMadeFileMode};
    return fd;
  }
  // Judges and prepares a file that an open found rather than made: its mode
  // when it is taken, else nothing with the error left (the descriptor stays
  // open).
  std::optional<std::uint32_t> takeFound(int fd, const OpenRequest& request);

  // The rest of a write whose first call of the system wrote `first` bytes
  // (-1: failed) of `count`, not all of them; out of line, so that the
  // usual write needs none of its set-up.
  [[gnu::noinline]] bool writeRest(int fd, const void* buffer, std::uint32_t count,
                                   std::ptrdiff_t first, std::uint32_t* done);

  // The moves of setFilePointer but the usual one: from the end, before
  // the start, or with no descriptor.
  [[gnu::noinline]] bool moveOther(OsHandle handle, std::int32_t distance, MoveMethod method,
                                   std::uint32_t* position);
  // A move that reached `target` (-1: failed) from `before`, the place
  // before the move (for one from the end): the failure, the file's place
  // put back where it was.
  [[gnu::noinline]] bool moveMissed(int fd, std::int32_t distance, MoveMethod method,
                                    std::int64_t target, std::int64_t before);
  // The failure after a close that did not end with 0, unless it was
  // interrupted.
  [[gnu::noinline]] bool closeFailed();
  // The sharing of a description by a duplicate when the table of
  // descriptions grows; a copy left without its entry is closed again.
  [[gnu::noinline]] void shareGrowing(int fd, int copy);

  // getFileType of a file that the last createFile did not just open: asks
  // the system, out of line.
  [[gnu::noinline]] FileType askFileType(OsHandle handle);
  // The type of a file of mode `mode` (st_mode), as GetFileType names it.
  FileType fileTypeOf(std::uint32_t mode);

  // The local time of `second` (a time_t), remembered for the next ask;
  // out of line, so that a second asked again needs none of its set-up.
  [[gnu::noinline]] LocalTime convertedTime(std::int64_t second);

  bool lockRange(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                 std::uint32_t lengthLow, std::uint32_t lengthHigh, bool lock);

  std::uint32_t lastError_ = Win32Error::kSuccess;
  // The errno behind lastError_, or 0 when the platform failed the call
  // itself.
  int lastErrno_ = 0;
  ByteRangeLocks locks_;
  // The local time last converted and the second it is for, so that a
  // second asked again is not converted again.
  std::optional<std::pair<std::int64_t, LocalTime>> lastLocalTime_;
  // Whether the process passes the system's permission checks (root).
  bool privileged_;
  // The file that createFile has just opened and looked at, so that the
  // file-type query after the open needs no second look.
  // A descriptor of -1 is none.
  struct OpenedFile {
    int fd = -1;
    std::uint32_t mode = 0;
  };
  OpenedFile lastOpened_;
  PosixMessageBoxes boxes_;
};

// The calls that every table's files make, each around one call of the
// system, are defined here in the header: declared inline, they are put in
// place where the file layer calls them through the interface, so that
// the usual call needs no call of its own on top of the system's.

inline int PosixPlatform::descriptor(OsHandle handle) {
  if (!isDescriptor(handle)) {
    fail(Win32Error::kInvalidHandle);
    return -1;
  }
  return static_cast<int>(handle);
}

[[gnu::always_inline]] inline OsHandle PosixPlatform::createFile(
    const char* name, std::uint32_t access, std::uint32_t, Disposition disposition,
    std::uint32_t attributes, bool inheritable) {
  // The usual create: a name in the current folder, made new by the first
  // open. Every other call is createOther's. Put in place even where the
  // link would not choose to: there the arguments are known, and the open's
  // flags with them.
  if (disposition != Disposition::kOpenExisting && SystemPath::isPlain(name)) {
    lastOpened_.fd = -1;
    const OpenRequest request = openRequest(access, disposition, attributes, inheritable);
    const int made = openNew(name, request);
    if (made >= 0) return takeMade(made);
    return createRest(name, request, made);
  }
  return createOther(name, access, disposition, attributes, inheritable);
}

[[gnu::always_inline]] inline std::uint32_t PosixPlatform::getFileAttributes(const char* name) {
  // The usual look: a name in the current folder. Every other one is
  // attributesOther's.
  if (SystemPath::isPlain(name)) {
    std::uint32_t mode = 0;
    if (nameMode(name, &mode) != 0) return plainLookFailed();
    return attributesOf(name, mode);
  }
  return attributesOther(name);
}

inline bool PosixPlatform::closeHandle(OsHandle handle) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  if (lastOpened_.fd == fd) lastOpened_.fd = -1;
  locks_.forget(fd);
  return closeDescriptor(fd) == 0 || closeFailed();
}

inline bool PosixPlatform::readFile(OsHandle handle, void* buffer, std::uint32_t count,
                                    std::uint32_t* done) {
  *done = 0;
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  if (count == 0) return true;
  const std::ptrdiff_t n = readDescriptor(fd, buffer, count);
  if (n < 0) return readFailed(fd);
  *done = static_cast<std::uint32_t>(n);
  return true;
}

inline bool PosixPlatform::writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                                     std::uint32_t* done) {
  // The usual write: a descriptor, and all of it written at once.
  if (isDescriptor(handle) && count != 0) {
    const int fd = static_cast<int>(handle);
    const std::ptrdiff_t n = writeDescriptor(fd, buffer, count);
    if (n == static_cast<std::ptrdiff_t>(count)) {
      *done = count;
      return true;
    }
    return writeRest(fd, buffer, count, n, done);
  }
  *done = 0;
  return descriptor(handle) >= 0;
}

inline bool PosixPlatform::setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                                          std::uint32_t* position) {
  // The usual move: from the start to a place after it, or from the
  // current place.
  if (isDescriptor(handle) && method != MoveMethod::kEnd &&
      (distance >= 0 || method == MoveMethod::kCurrent)) {
    const int fd = static_cast<int>(handle);
    const std::int64_t target = seekDescriptor(fd, distance, method);
    if (target >= 0 && static_cast<std::uint64_t>(target) <= 0xFFFFFFFFull) {
      *position = static_cast<std::uint32_t>(target);
      return true;
    }
    return moveMissed(fd, distance, method, target, 0);
  }
  return moveOther(handle, distance, method, position);
}

inline bool PosixPlatform::duplicateHandle(OsHandle handle, OsHandle* duplicate) {
  *duplicate = kInvalidHandle;
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  // Inheritable: no close-on-exec.
  const int copy = duplicateDescriptor(fd);
  if (copy < 0) return failWithErrno();
  // The copy shares the description, and so its locks.
  if (!locks_.shareKnown(fd, copy)) shareGrowing(fd, copy);
  *duplicate = copy;
  return true;
}

}  // namespace qn::platform
