#include "platform/posix/posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/posix/quit_signals.h"
#include "platform/posix/system_path.h"

namespace qn::platform {
namespace {

// ERROR_NEGATIVE_SEEK: a move to before the start of the file.
constexpr std::uint32_t kNegativeSeek = 131;

// Whether two names that both exist are one directory entry: the same file
// (a folder cannot have a second name), under one name unless it has more,
// and then in the same folder under the same last part.
bool sameEntry(const SystemPath& a, const SystemPath& b) {
  struct stat first;
  struct stat second;
  if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0) return false;
  if (first.st_dev != second.st_dev || first.st_ino != second.st_ino) return false;
  if (S_ISDIR(first.st_mode) || first.st_nlink == 1) return true;
  const auto folderAndLeaf = [](std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return std::pair<std::string, std::string>(".", path);
    return std::pair<std::string, std::string>(slash == 0 ? "/" : path.substr(0, slash),
                                               path.substr(slash + 1));
  };
  const auto [folderA, leafA] = folderAndLeaf(a.view());
  const auto [folderB, leafB] = folderAndLeaf(b.view());
  if (leafA != leafB) return false;
  return ::stat(folderA.c_str(), &first) == 0 && ::stat(folderB.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// After ENOENT: Win32 tells a missing directory on the way (path not
// found) from a missing last part (file not found).
std::uint32_t notFoundError(std::string_view path) {
  // A name in the current folder has no folder of its own on the way.
  if (path.find('/') == std::string_view::npos) return Win32Error::kFileNotFound;
  // The separators at the end of a folder's name end no part of the path.
  const std::size_t last = path.find_last_not_of('/');
  const std::size_t slash = last == std::string_view::npos ? last : path.find_last_of('/', last);
  if (slash == std::string_view::npos || slash == 0) return Win32Error::kFileNotFound;
  struct stat st;
  const std::string parent(path.substr(0, slash));
  return ::stat(parent.c_str(), &st) == 0 ? Win32Error::kFileNotFound : Win32Error::kPathNotFound;
}

// The same for a file call's path, which knows whether it holds a
// separator: the usual name, in the current folder, is not looked at again.
std::uint32_t notFoundError(const SystemPath& path) {
  return path.separated() ? notFoundError(path.view()) : Win32Error::kFileNotFound;
}

// The system's answer for folderNameOfNoFolder, for `path`, which ends in a
// separator.
bool folderNameOfNoFolderAsked(std::string_view path, bool orNothing) {
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return false;
  struct stat st;
  const std::string named(path.substr(0, end + 1));
  if (::stat(named.c_str(), &st) != 0)
    return orNothing && errno == ENOENT && notFoundError(named) == Win32Error::kFileNotFound;
  return !S_ISDIR(st.st_mode);
}

// Win32 takes a name that ends in a separator for a folder's. Whether such a
// name names a file instead, or for `orNothing` nothing yet in a folder that
// exists (a create cannot make a file of that name), which Win32 refuses as
// an invalid name. Asks the system only for a name that ends in a separator;
// the usual name, with no separator, is told in place.
[[gnu::always_inline]] inline bool folderNameOfNoFolder(const SystemPath& name, bool orNothing) {
  // A name in the current folder holds no separator, at its end neither.
  if (!name.separated()) return false;
  const std::string_view path = name.view();
  return path.back() == '/' && folderNameOfNoFolderAsked(path, orNothing);
}

// Whether the name that `path`, a folder's name, stands for exists in any
// form.
bool folderNameTaken(const SystemPath& name) {
  struct stat st;
  const std::string_view path = name.view();
  return ::lstat(std::string(path.substr(0, path.find_last_not_of('/') + 1)).c_str(), &st) == 0;
}

// After a failed rename: ENOENT is a missing source (file not found, or path
// not found when a directory on its way is missing), or else a missing
// directory on the target's way (path not found), as MoveFileA tells them.
std::uint32_t moveError(const SystemPath& source) {
  if (errno != ENOENT) return win32ErrorFromErrno(errno);
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return notFoundError(source);
  return Win32Error::kPathNotFound;
}

// After a failed rmdir or chdir: a name that is itself no directory is
// ERROR_DIRECTORY, as in Win32 (ENOTDIR also stands for a file on the way,
// path not found); EEXIST is the other spelling of a directory that is not
// empty.
std::uint32_t directoryError(const SystemPath& path) {
  const int error = errno;
  if (error == ENOENT) return notFoundError(path);
  struct stat st;
  if (error == ENOTDIR && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return Win32Error::kDirectory;
  if (error == EEXIST) return Win32Error::kDirNotEmpty;
  return win32ErrorFromErrno(error);
}

// Whether the link `path` leads to a directory.
bool linksToDirectory(const SystemPath& path) {
  struct stat target;
  return ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

// Whether a file of mode `mode` (st_mode) has a write permission bit, for
// anyone: one with none is what Win32 calls read-only.
bool hasWriteBits(std::uint32_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// How often a create starts again that found its name taken and then gone.
constexpr int kCreateTries = 4;

// open(path, flags, mode). On 64-bit Linux the call of the system is made
// here as the C library makes it, openat from the current folder with the
// permissions only for a call that may make the file (otherwise 0): the
// library's open takes them as a variable argument, which costs more than
// the call of the system itself.
int openCall(const char* path, int flags, mode_t mode) {
#if defined(__linux__) && defined(__LP64__) && defined(SYS_openat)
#ifdef O_TMPFILE
  const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
#else
  const bool makes = (flags & O_CREAT) != 0;
#endif
  // Each argument as the library hands it over: a 32-bit int in a 64-bit
  // register with its upper half clear.
  constexpr long kHere = static_cast<long>(static_cast<unsigned int>(AT_FDCWD));
  return static_cast<int>(::syscall(SYS_openat, kHere, path, static_cast<long>(flags),
                                    makes ? static_cast<long>(mode) : 0L));
#else
  return ::open(path, flags, mode);
#endif
}

// Whether the process's effective user is root, whom the system's
// permission checks let pass. On 64-bit Linux asked with syscall(2), as the
// opens are (openCall): the C library binds that call here, where the stack
// is shallow, rather than at the first open, where the run's stack is at its
// deepest, and needs no binding of geteuid besides.
bool runsAsRoot() {
#if defined(__linux__) && defined(__LP64__) && defined(SYS_geteuid)
  return ::syscall(SYS_geteuid) == 0;
#else
  return ::geteuid() == 0;
#endif
}

int openRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = openCall(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// After EBADF from a read or write: a descriptor that is open but lacks the
// access is access denied in Win32 terms, not an invalid handle.
std::uint32_t badDescriptorError(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 ? Win32Error::kAccessDenied : Win32Error::kInvalidHandle;
}

// The errno that stands for a Win32 error number the platform leaves, for
// its text; 0 for a number with none.
int errnoFor(std::uint32_t error) {
  switch (error) {
    case Win32Error::kFileNotFound:
    case Win32Error::kPathNotFound:
      return ENOENT;
    case Win32Error::kTooManyOpenFiles:
      return EMFILE;
    case Win32Error::kAccessDenied:
      return EACCES;
    case Win32Error::kInvalidHandle:
      return EBADF;
    case Win32Error::kNotEnoughMemory:
      return ENOMEM;
    case Win32Error::kWriteProtect:
      return EROFS;
    case Win32Error::kFileExists:
    case Win32Error::kAlreadyExists:
      return EEXIST;
    case Win32Error::kInvalidParameter:
    case Win32Error::kInvalidName:
      return EINVAL;
    case Win32Error::kDiskFull:
      return ENOSPC;
    case Win32Error::kDirNotEmpty:
      return ENOTEMPTY;
    case Win32Error::kFilenameTooLong:
      return ENAMETOOLONG;
    case Win32Error::kDirectory:
      return ENOTDIR;
    case Win32Error::kReadFault:
      return EIO;
    case Win32Error::kNoData:
      return EPIPE;
    default:
      return 0;
  }
}

}  // namespace

std::uint32_t win32ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return Win32Error::kSuccess;
    case ENOENT:
      return Win32Error::kFileNotFound;
    case ENOTDIR:
      return Win32Error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return Win32Error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return Win32Error::kAccessDenied;
    case EBADF:
      return Win32Error::kInvalidHandle;
    case ENOMEM:
      return Win32Error::kNotEnoughMemory;
    case EROFS:
      return Win32Error::kWriteProtect;
    case EEXIST:
      return Win32Error::kFileExists;
    case EINVAL:
      return Win32Error::kInvalidParameter;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Win32Error::kDiskFull;
    case ENOTEMPTY:
      return Win32Error::kDirNotEmpty;
    case ENAMETOOLONG:
      return Win32Error::kFilenameTooLong;
    case EPIPE:
      return Win32Error::kNoData;
    default:
      return Win32Error::kReadFault;
  }
}

PosixPlatform::PosixPlatform() : privileged_(runsAsRoot()) {}

bool PosixPlatform::failWithErrno() {
  const int error = errno;
  fail(win32ErrorFromErrno(error));
  lastErrno_ = error;
  return false;
}

bool PosixPlatform::failWithErrno(const SystemPath& path) {
  if (errno == ENOENT) return fail(notFoundError(path));
  return failWithErrno();
}

bool PosixPlatform::fail(std::uint32_t error) {
  lastError_ = error;
  lastErrno_ = 0;
  return false;
}

std::string PosixPlatform::errorText(std::uint32_t error) {
  const int cause = error == lastError_ && lastErrno_ != 0 ? lastErrno_ : errnoFor(error);
  if (cause == 0) return Platform::errorText(error);
  return std::strerror(cause);
}

bool PosixPlatform::usable(const SystemPath& path) {
  if (!path) return fail(Win32Error::kInvalidName);
  if (path.empty()) return fail(Win32Error::kPathNotFound);
  return true;
}

OsHandle PosixPlatform::createOther(const char* name, std::uint32_t access, Disposition disposition,
                                    std::uint32_t attributes, bool inheritable) {
  lastOpened_.fd = -1;
  const SystemPath path(name);
  if (!usable(path)) return kInvalidHandle;
  const OpenRequest request = openRequest(access, disposition, attributes, inheritable);
  if (folderNameOfNoFolder(path, request.create())) {
    // CREATE_NEW finds the name taken before it looks at the separator.
    fail(request.createNew() && folderNameTaken(path) ? Win32Error::kFileExists
                                                      : Win32Error::kInvalidName);
    return kInvalidHandle;
  }
  const Opened opened = request.create()
                            ? openForCreate(path, request, openNew(path.c_str(), request))
                            : Opened{openRetrying(path.c_str(), request.flags, 0), false};
  return takeOpened(path, request, opened);
}

OsHandle PosixPlatform::createRest(const char* name, const OpenRequest& request, int made) {
  // The errno of the failed open is kept across the look at the name,
  // which asks the system nothing for a name in the current folder.
  const int error = errno;
  const SystemPath path(name);
  errno = error;
  return takeOpened(path, request, openForCreate(path, request, made));
}

OsHandle PosixPlatform::takeOpened(const SystemPath& path, const OpenRequest& request,
                                   Opened opened) {
  if (opened.fd < 0) {
    // A link where a create may not follow one is no file it may take.
    if (request.create() && errno == ELOOP)
      fail(Win32Error::kAccessDenied);
    else
      failWithErrno(path);
    return kInvalidHandle;
  }
  // A file made with O_EXCL is a new, empty regular file, and this open's
  // own: there is nothing to look at.
  if (opened.made) return takeMade(opened.fd);
  const std::optional<std::uint32_t> mode = takeFound(opened.fd, request);
  if (!mode) {
    ::close(opened.fd);
    return kInvalidHandle;
  }
  lastOpened_ = OpenedFile{opened.fd, *mode};
  locks_.forget(opened.fd);  // a new description, with no locks
  return opened.fd;
}

PosixPlatform::OpenRequest PosixPlatform::openRequest(std::uint32_t access, Disposition disposition,
                                                      std::uint32_t attributes,
                                                      bool inheritable) const {
  // The open never waits: O_NONBLOCK keeps a FIFO (or a device that waits
  // for a line) from blocking the open itself.
  static constexpr int kAccessFlags[] = {O_RDONLY, O_RDONLY, O_WRONLY, O_RDWR};
  OpenRequest request;
  request.flags = O_NOCTTY | O_NONBLOCK | (inheritable ? 0 : O_CLOEXEC) |
                  kAccessFlags[access & (kAccessRead | kAccessWrite)];
  request.mode = (attributes & kAttrReadOnly) != 0 ? 0444 : 0666;
  request.access = access;
  request.disposition = disposition;
  return request;
}

int PosixPlatform::OpenRequest::foundFlags() const {
  // A file that a create finds is never truncated by the open: it is cut
  // only once it is judged on its descriptor to be a regular file that may
  // be written and, for a name the program chose, one that has no other
  // name. Only a name the user gave is followed when it is a link, and then
  // a link that leads nowhere makes the file it names.
  return flags | (throughLink() ? O_CREAT : O_NOFOLLOW);
}

int PosixPlatform::openNew(const char* path, const OpenRequest& request) {
  return openRetrying(path, request.flags | O_CREAT | O_EXCL, static_cast<mode_t>(request.mode));
}

PosixPlatform::Opened PosixPlatform::openForCreate(const SystemPath& path,
                                                   const OpenRequest& request, int made) {
  // The file is made new first: O_EXCL also refuses a link of that name,
  // wherever it leads, instead of following it. After the erase that comes
  // before a table's creation this is the one open. A name that is taken is
  // opened as it is found; one that is gone again by then is made anew, a
  // few times over, for a name another process keeps removing and making.
  for (int tries = 1;; ++tries) {
    if (made >= 0) return {made, true};
    if (errno != EEXIST || request.createNew()) break;
    const int found =
        openRetrying(path.c_str(), request.foundFlags(), static_cast<mode_t>(request.mode));
    if (found >= 0) return {found, false};
    if (errno != ENOENT || tries == kCreateTries) break;
    made = openNew(path.c_str(), request);
  }
  return {-1, false};
}

std::optional<std::uint32_t> PosixPlatform::takeFound(int fd, const OpenRequest& request) {
  // The file is judged on the descriptor, not the name: a directory is no
  // file, and a read-only file is neither written nor truncated, whoever
  // runs the program. The look also answers the file-type query that
  // follows the open.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    failWithErrno();
    return std::nullopt;
  }
  // A file with another name too (a hard link, which may have been planted
  // after the erase) is no more the name's own than a symbolic link is: a
  // create of a name the program chose neither follows nor cuts it.
  const bool writes = request.wantWrite() || request.create();
  const bool readOnly = S_ISREG(st.st_mode) && !hasWriteBits(st.st_mode);
  const bool linked =
      request.create() && !request.throughLink() && S_ISREG(st.st_mode) && st.st_nlink > 1;
  if (S_ISDIR(st.st_mode) || (privileged_ && readOnly && writes) || linked) {
    fail(Win32Error::kAccessDenied);
    return std::nullopt;
  }
  if (request.create() && S_ISREG(st.st_mode) && st.st_size != 0) {
    int r;
    do {
      r = ::ftruncate(fd, 0);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      failWithErrno();
      return std::nullopt;
    }
  }
  // O_NONBLOCK, the only status flag the open set, has no effect on a disk
  // file, which keeps it without a further call. A device is read and
  // written as Win32 does, waiting for its data, so it loses the flag. A
  // FIFO or a socket keeps it when the handle may read, so that no read of
  // it waits; one that is only written loses it, so that a write waits for
  // its reader, as a write to a Win32 pipe does, instead of failing while
  // the pipe is full.
  const bool stream = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  const bool blocking =
      S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || (stream && !request.wantRead());
  if (blocking && ::fcntl(fd, F_SETFL, 0) != 0) {
    failWithErrno();
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(st.st_mode);
}

int PosixPlatform::closeDescriptor(int fd) {
  return ::close(fd);
}

std::ptrdiff_t PosixPlatform::readDescriptor(int fd, void* buffer, std::uint32_t count) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::ptrdiff_t PosixPlatform::writeDescriptor(int fd, const void* buffer, std::uint32_t count) {
  return ::write(fd, buffer, count);
}

std::int64_t PosixPlatform::seekDescriptor(int fd, std::int32_t distance, MoveMethod method) {
  return ::lseek(fd, static_cast<off_t>(distance),
                 method == MoveMethod::kBegin ? SEEK_SET : SEEK_CUR);
}

int PosixPlatform::duplicateDescriptor(int fd) {
  // On 64-bit Linux the call of the system, made as the C library's fcntl
  // makes it after sorting its requests.
#if defined(__linux__) && defined(__LP64__) && defined(SYS_fcntl)
  return static_cast<int>(
      ::syscall(SYS_fcntl, static_cast<long>(fd), static_cast<long>(F_DUPFD), 0L));
#else
  return ::fcntl(fd, F_DUPFD, 0);
#endif
}

bool PosixPlatform::readFailed(int fd) {
  return errno == EBADF ? fail(badDescriptorError(fd)) : failWithErrno();
}

bool PosixPlatform::closeFailed() {
  // After EINTR the descriptor is gone all the same: no retry.
  return errno == EINTR || failWithErrno();
}

bool PosixPlatform::writeRest(int fd, const void* buffer, std::uint32_t count, std::ptrdiff_t first,
                              std::uint32_t* done) {
  // A disk write in Win32 writes everything or fails: go on after a short
  // write until all is written.
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::uint32_t written = 0;
  for (std::ptrdiff_t n = first;; n = ::write(fd, bytes + written, count - written)) {
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = written;
      return errno == EBADF ? fail(badDescriptorError(fd)) : failWithErrno();
    }
    if (n == 0) {
      *done = written;
      return fail(Win32Error::kDiskFull);
    }
    written += static_cast<std::uint32_t>(n);
    if (written >= count) break;
  }
  *done = written;
  return true;
}

// A move that fails leaves the position where it was. lseek itself refuses
// a place before the start without moving (EINVAL); a place beyond what 32
// bits hold is reached first and then left again, back to where the file
// stood: from the start it cannot happen, from the current place that is
// the new place less the distance, and from the end it is asked for before
// the move.
bool PosixPlatform::moveOther(OsHandle handle, std::int32_t distance, MoveMethod method,
                              std::uint32_t* position) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  if (method == MoveMethod::kBegin) return fail(kNegativeSeek);
  // From the end.
  const off_t before = ::lseek(fd, 0, SEEK_CUR);
  if (before < 0) return failWithErrno();
  const off_t target = ::lseek(fd, static_cast<off_t>(distance), SEEK_END);
  if (target < 0 || static_cast<std::uint64_t>(target) > 0xFFFFFFFFull)
    return moveMissed(fd, distance, method, target, before);
  *position = static_cast<std::uint32_t>(target);
  return true;
}

bool PosixPlatform::moveMissed(int fd, std::int32_t distance, MoveMethod method,
                               std::int64_t target, std::int64_t before) {
  if (target < 0) return errno == EINVAL ? fail(kNegativeSeek) : failWithErrno();
  if (method == MoveMethod::kCurrent) before = target - distance;
  ::lseek(fd, static_cast<off_t>(before), SEEK_SET);
  return fail(Win32Error::kInvalidParameter);
}

bool PosixPlatform::setEndOfFile(OsHandle handle) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return failWithErrno();
  if ((flags & O_ACCMODE) == O_RDONLY) return fail(Win32Error::kAccessDenied);
  const off_t now = ::lseek(fd, 0, SEEK_CUR);
  if (now < 0) return failWithErrno();
  int r;
  do {
    r = ::ftruncate(fd, now);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return failWithErrno();
  return true;
}

bool PosixPlatform::getFileSize(OsHandle handle, std::uint32_t* size) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return failWithErrno();
  *size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
  return true;
}

FileType PosixPlatform::getFileType(OsHandle handle) {
  if (lastOpened_.fd >= 0 && handle == lastOpened_.fd) {
    // The open has just looked at this file.
    lastOpened_.fd = -1;
    return fileTypeOf(lastOpened_.mode);
  }
  return askFileType(handle);
}

FileType PosixPlatform::askFileType(OsHandle handle) {
  const int fd = descriptor(handle);
  if (fd < 0) return FileType::kUnknown;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    failWithErrno();
    return FileType::kUnknown;
  }
  return fileTypeOf(st.st_mode);
}

FileType PosixPlatform::fileTypeOf(std::uint32_t mode) {
  if (S_ISREG(mode) || S_ISBLK(mode)) return FileType::kDisk;
  if (S_ISCHR(mode)) return FileType::kChar;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileType::kPipe;
  // As GetFileType: a type it does not know, with no error.
  lastError_ = Win32Error::kSuccess;
  return FileType::kUnknown;
}

std::uint32_t PosixPlatform::attributesOther(const char* name) {
  const SystemPath path(name);
  if (!usable(path)) return kInvalidAttributes;
  // As Win32 does, a link is looked at itself: it exists even when it leads
  // nowhere, so that the name can be seen, and removed, instead of being
  // written through to wherever the link points.
  std::uint32_t mode = 0;
  if (nameMode(path.c_str(), &mode) != 0) {
    failWithErrno(path);
    return kInvalidAttributes;
  }
  return attributesOf(path.c_str(), mode);
}

int PosixPlatform::nameMode(const char* path, std::uint32_t* mode) {
  struct stat st;
  if (::lstat(path, &st) != 0) return -1;
  *mode = static_cast<std::uint32_t>(st.st_mode);
  return 0;
}

std::uint32_t PosixPlatform::attributesOf(const char* path, std::uint32_t mode) {
  // A link is looked at itself, and is a directory when it leads to one.
  if (S_ISLNK(mode)) return linksToDirectory(SystemPath(path)) ? kAttrDirectory : kAttrArchive;
  if (S_ISDIR(mode)) return kAttrDirectory;
  return hasWriteBits(mode) ? kAttrArchive : kAttrReadOnly | kAttrArchive;
}

std::uint32_t PosixPlatform::plainLookFailed() {
  // A name in the current folder has no folder on its way to be missing.
  if (errno == ENOENT)
    fail(Win32Error::kFileNotFound);
  else
    failWithErrno();
  return kInvalidAttributes;
}

bool PosixPlatform::deleteFile(const char* name) {
  const SystemPath path(name);
  if (!usable(path)) return false;
  if (folderNameOfNoFolder(path, false)) return fail(Win32Error::kInvalidName);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return failWithErrno(path);
  // DeleteFile removes no directory, nor a link to one, which is a
  // directory's name as Windows sees it, and no read-only file.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !hasWriteBits(st.st_mode)) ||
      (S_ISLNK(st.st_mode) && linksToDirectory(path)))
    return fail(Win32Error::kAccessDenied);
  if (::unlink(path.c_str()) != 0) return failWithErrno();
  return true;
}

bool PosixPlatform::movePaths(const SystemPath& source, const SystemPath& target) {
  if (!usable(source) || !usable(target)) return false;
  if (folderNameOfNoFolder(source, false)) return fail(Win32Error::kInvalidName);
  // A target named as a folder that is no folder is not one to move to.
  if (folderNameOfNoFolder(target, true)) return fail(Win32Error::kDirectory);
  return true;
}

// A taken target refuses the move, unless it is the source's own name, which
// Win32 leaves as it is.
bool PosixPlatform::moveFile(const char* from, const char* to) {
  const SystemPath source(from);
  const SystemPath target(to);
  if (!movePaths(source, target)) return false;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) return sameEntry(source, target) || fail(Win32Error::kAlreadyExists);
  if (errno != EINVAL && errno != ENOSYS) return fail(moveError(source));
    // The file system cannot refuse to replace: check first, then rename.
#endif
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0)
    return sameEntry(source, target) || fail(Win32Error::kAlreadyExists);
  if (::rename(source.c_str(), target.c_str()) != 0) return fail(moveError(source));
  return true;
}

bool PosixPlatform::replaceFile(const char* from, const char* to) {
  const SystemPath source(from);
  const SystemPath target(to);
  if (!movePaths(source, target)) return false;
  // A read-only file is not replaced, as it is not deleted. rename replaces
  // the target's name in one step: a link there is replaced, not followed.
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !hasWriteBits(st.st_mode))
    return fail(Win32Error::kAccessDenied);
  if (::rename(source.c_str(), target.c_str()) != 0) return fail(moveError(source));
  return true;
}

namespace {

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::uint32_t>(std::min<std::uintmax_t>(st.st_nlink, UINT32_MAX))};
}

}  // namespace

bool PosixPlatform::fileIdentity(OsHandle handle, FileIdentity* identity) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return failWithErrno();
  *identity = identityOf(st);
  return true;
}

bool PosixPlatform::nameIdentity(const char* name, FileIdentity* identity) {
  const SystemPath path(name);
  if (!usable(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return failWithErrno(path);
  *identity = identityOf(st);
  return true;
}

bool PosixPlatform::createDirectory(const char* name) {
  const SystemPath path(name);
  if (!path) return fail(Win32Error::kInvalidName);
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // Whatever exists under the name, CreateDirectoryA says it exists; a name
  // it cannot reach (an empty one too) is a path not found.
  if (errno == EEXIST) return fail(Win32Error::kAlreadyExists);
  if (errno == ENOENT) return fail(Win32Error::kPathNotFound);
  return failWithErrno();
}

bool PosixPlatform::removeDirectory(const char* name) {
  const SystemPath path(name);
  if (!path || path.empty() || folderNameOfNoFolder(path, false))
    return fail(Win32Error::kInvalidName);
  struct stat st;
  struct stat here;
  const bool found = ::lstat(path.c_str(), &st) == 0;
  if (found && S_ISDIR(st.st_mode) && ::stat(".", &here) == 0 && st.st_dev == here.st_dev &&
      st.st_ino == here.st_ino)
    return fail(Win32Error::kSharingViolation);
  // A link to a directory goes itself, as Windows removes a directory link;
  // the directory it leads to stays.
  if (found && S_ISLNK(st.st_mode) && linksToDirectory(path)) {
    if (::unlink(path.c_str()) != 0) return failWithErrno();
    return true;
  }
  if (::rmdir(path.c_str()) != 0) return fail(directoryError(path));
  return true;
}

bool PosixPlatform::setCurrentDirectory(const char* name) {
  const SystemPath path(name);
  if (!path || path.empty() || folderNameOfNoFolder(path, false))
    return fail(Win32Error::kInvalidName);
  if (::chdir(path.c_str()) != 0) return fail(directoryError(path));
  return true;
}

std::optional<std::string> PosixPlatform::currentDirectory() {
  // Grow the buffer until the path fits, up to a size no path reaches.
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr) {
      path.resize(std::strlen(path.c_str()));
      return path;
    }
    if (errno != ERANGE) {
      failWithErrno();
      return std::nullopt;
    }
    if (path.size() >= 1048576) {
      fail(Win32Error::kFilenameTooLong);
      return std::nullopt;
    }
    path.resize(path.size() * 2);
  }
}

bool PosixPlatform::lockRange(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                              std::uint32_t lengthLow, std::uint32_t lengthHigh, bool lock) {
  const int fd = descriptor(handle);
  if (fd < 0) return false;
  const ByteRangeLocks::Range range{(std::uint64_t{offsetHigh} << 32) | offsetLow,
                                    (std::uint64_t{lengthHigh} << 32) | lengthLow};
  const ByteRangeLocks::Outcome outcome = lock ? locks_.lock(fd, range) : locks_.unlock(fd, range);
  if (outcome.error == Win32Error::kSuccess) return true;
  fail(outcome.error);
  lastErrno_ = outcome.cause;
  return false;
}

bool PosixPlatform::lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                             std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  return lockRange(handle, offsetLow, offsetHigh, lengthLow, lengthHigh, true);
}

bool PosixPlatform::unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                               std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  return lockRange(handle, offsetLow, offsetHigh, lengthLow, lengthHigh, false);
}

void PosixPlatform::shareGrowing(int fd, int copy) {
  try {
    locks_.share(fd, copy);
  } catch (...) {
    ::close(copy);
    throw;
  }
}

std::uint32_t PosixPlatform::lastError() {
  return lastError_;
}

OsHandle PosixPlatform::getStdHandle(StdStream stream) {
  switch (stream) {
    case StdStream::kInput:
      return STDIN_FILENO;
    case StdStream::kOutput:
      return STDOUT_FILENO;
    case StdStream::kError:
      return STDERR_FILENO;
  }
  return kInvalidHandle;
}

std::span<const std::uint8_t> PosixPlatform::inheritedBlock() {
  return {};
}

std::uint32_t PosixPlatform::setHandleCount(std::uint32_t count) {
  return count;
}

std::string PosixPlatform::moduleFileName() {
  std::string path(256, '\0');
  // Grow the buffer until the link fits (a result that fills it may be cut).
  while (path.size() <= 65536) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
  return {};
}

LocalTime PosixPlatform::localTime() {
  const time_t now = ::time(nullptr);
  if (now == static_cast<time_t>(-1)) return {};
  // The same second is the same local time: its conversion, which reads the
  // time zone, is made once.
  if (lastLocalTime_ && lastLocalTime_->first == now) return lastLocalTime_->second;
  return convertedTime(now);
}

LocalTime PosixPlatform::convertedTime(std::int64_t second) {
  const auto now = static_cast<time_t>(second);
  struct tm parts;
  if (::localtime_r(&now, &parts) == nullptr) return {};
  LocalTime t;
  t.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
  t.day = static_cast<std::uint16_t>(parts.tm_mday);
  t.hour = static_cast<std::uint16_t>(parts.tm_hour);
  t.minute = static_cast<std::uint16_t>(parts.tm_min);
  // A leap second shows as second 59.
  t.second = static_cast<std::uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  lastLocalTime_.emplace(now, t);
  return t;
}

std::optional<std::string> PosixPlatform::getEnv(const char* name) {
  if (name == nullptr) return std::nullopt;
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string PosixPlatform::systemName() {
  struct utsname names;
  if (::uname(&names) != 0) return "unknown";
  return std::string(names.sysname) + " " + names.release;
}

namespace {

// The figure of the "MemAvailable:" line of Linux's /proc/meminfo in bytes:
// the memory that can be had now without swapping, free or given back by
// caches, as Windows counts its available physical memory. Nothing where
// the file or the line is missing.
std::optional<std::uint64_t> memAvailable() {
  int fd;
  do {
    fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  // The line is among the first few; the file is read in one go.
  char text[4096];
  std::size_t size = 0;
  while (size < sizeof text) {
    const ssize_t got = ::read(fd, text + size, sizeof text - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  const std::string_view all(text, size);
  constexpr std::string_view kName = "\nMemAvailable:";
  const std::size_t at = all.find(kName);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t first = std::min(all.find_first_not_of(' ', at + kName.size()), all.size());
  std::size_t i = first;
  std::uint64_t kb = 0;
  for (; i < all.size() && all[i] >= '0' && all[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(all[i] - '0');
    if (kb > (UINT64_MAX / 1024 - digit) / 10) return std::nullopt;
    kb = kb * 10 + digit;
  }
  if (i == first || all.substr(i, 3) != " kB") return std::nullopt;
  return kb * 1024;
}

}  // namespace

std::uint64_t PosixPlatform::availableMemory() {
  if (const std::optional<std::uint64_t> bytes = memAvailable()) return *bytes;
    // Elsewhere: the free pages, which leave out what caches would give back.
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  const auto p = static_cast<std::uint64_t>(pages);
  const auto size = static_cast<std::uint64_t>(pageSize);
  return p > UINT64_MAX / size ? UINT64_MAX : p * size;
#else
  return 0;
#endif
}

void PosixPlatform::exitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

int PosixPlatform::quitSignal() {
  return caughtQuitSignal();
}

void PosixPlatform::exitBySignal(int signal) {
  std::fflush(nullptr);
  endBySignal(signal);
}

WindowHandle PosixPlatform::activeWindow() {
  return 0;
}

int PosixPlatform::messageBox(WindowHandle, const char* text, const char* title,
                              std::uint32_t style) {
  return boxes_.show(text, title, style);
}

}  // namespace qn::platform
