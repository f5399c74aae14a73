#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/boxes/box_dispatch.h"
#include "platform/boxes/box_log_line.h"
#include "platform/win32/handle_actions.h"
#include "platform/win32/name_judgement.h"
#include "platform/win32/system_identity.h"

namespace qn::platform {
namespace {

// An OsHandle carries a HANDLE unchanged, so the inherited descriptor block
// has 1 + sizeof(HANDLE) bytes per entry: 5 in the 32-bit program, 9 in the
// 64-bit one. The 32-bit program hands CreateFileA a 12-byte security record.
static_assert(sizeof(OsHandle) == sizeof(HANDLE));
static_assert(sizeof(void*) != 4 || sizeof(SECURITY_ATTRIBUTES) == 12);

HANDLE toHandle(OsHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OsHandle fromHandle(HANDLE handle) {
  return reinterpret_cast<OsHandle>(handle);
}

DWORD moveMethod(MoveMethod method) {
  switch (method) {
    case MoveMethod::kBegin:
      return FILE_BEGIN;
    case MoveMethod::kCurrent:
      return FILE_CURRENT;
    case MoveMethod::kEnd:
      return FILE_END;
  }
  return FILE_BEGIN;
}

std::optional<std::string> readEnv(const char* name) {
  // The first call tells the size the value needs, its terminating NUL
  // included; the value may change between the calls, so ask again until it
  // fits.
  std::vector<char> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = GetEnvironmentVariableA(name, buffer.data(), size);
    if (got == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < size) return std::string(buffer.data(), got);
    buffer.resize(got);
  }
}

// The system's text for `error`, without its line end and final full stop.
std::string systemText(DWORD error) {
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    --length;
  }
  std::string reason(text, length);
  if (reason.empty()) reason = "error " + std::to_string(error);
  return reason;
}

// Writes `text` on standard error with one write; what that does not take
// is lost.
void writeStandardError(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return;
  DWORD put = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

// Writes one message, a line of its own, on standard error.
void tellOnStandardError(std::string message) {
  message += "\r\n";
  writeStandardError(message);
}

}  // namespace

Win32Platform::Win32Platform(BoxLogOpening boxLog) {
  STARTUPINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cb = sizeof info;
  GetStartupInfoA(&info);
  if (info.cbReserved2 != 0 && info.lpReserved2 != nullptr) {
    inherited_ = std::span<const std::uint8_t>(info.lpReserved2, info.cbReserved2);
  }

  const std::optional<std::string> mode = readEnv("QN_MSGBOX");
  boxMode_ = boxModeFromSetting(mode);
  if (std::string notice = boxModeNotice(mode); !notice.empty()) tellOnStandardError(notice);

  const std::optional<std::string> log = readEnv("QN_MSGBOX_LOG");
  if (log && !log->empty()) {
    // FILE_APPEND_DATA alone: every write goes to the end of the file, also
    // when another process appends to it at the same time.
    const bool create = boxLog == BoxLogOpening::kCreate;
    const HANDLE file =
        CreateFileA(log->c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                    create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      boxLog_ = fromHandle(file);
      boxLogName_ = *log;
    } else if (create) {
      // The boxes are then shown without being recorded.
      tellOnStandardError(boxLogOpenFailure(*log, systemText(GetLastError())));
    }
  }
}

Win32Platform::~Win32Platform() {
  if (boxLog_ != kInvalidHandle) CloseHandle(toHandle(boxLog_));
}

namespace {

// Windows refuses to replace a read-only file (FILE_RENAME_INFO replaces one
// only with FILE_RENAME_FLAG_IGNORE_READONLY_ATTRIBUTE); wine replaces it, so
// there the rule is kept here.
bool replacesReadOnly(const char* to) {
  if (!win32::runsUnderWine()) return false;
  const std::optional<std::wstring> name = win32::wideName(to);
  if (!name) return false;
  const DWORD attributes = GetFileAttributesW(name->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool Win32Platform::fail() {
  lastError_ = GetLastError();
  return false;
}

bool Win32Platform::answer(std::uint32_t error) {
  if (error == ERROR_SUCCESS) return true;
  lastError_ = error;
  return false;
}

namespace {

// Opens a name as itself (on Windows a link as the link, never what it leads
// to) with `access`, hands the handle to `act`, and closes it again. Answers
// ERROR_SUCCESS, the error of the open, or the error `act` answers.
template <typename Act>
DWORD throughEntry(const char* name, DWORD access, DWORD flags, Act act) {
  const HANDLE file = CreateFileA(name, access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  const DWORD error = act(file);
  CloseHandle(file);
  return error;
}

// ERROR_SUCCESS when the handle is the very entry that `name` names, else
// the reason it is not.
DWORD entryError(HANDLE file, const char* name) {
  const win32::Judgement judgement = win32::judgeHandle(file, name, win32::Purpose::kEntry);
  return judgement.itself ? ERROR_SUCCESS : judgement.error;
}

// What createFile asks of CreateFileA, and the error it ends with.
struct Opening {
  const char* name = nullptr;
  DWORD access = 0;
  DWORD share = 0;
  DWORD attributes = 0;
  SECURITY_ATTRIBUTES security{};
  DWORD error = ERROR_SUCCESS;

  HANDLE open(DWORD how, DWORD attributesAndFlags) {
    const HANDLE file =
        CreateFileA(name, access, share, &security, how, attributesAndFlags, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = GetLastError();
    return file;
  }
  HANDLE refuse(HANDLE file, DWORD why) {
    CloseHandle(file);
    error = why;
    return INVALID_HANDLE_VALUE;
  }
};

// Windows keeps a read-only file from being written or truncated; wine run by
// a privileged user lets such a user through, so the rule is kept here as
// well, on the file that was opened.
bool isReadOnlyFile(HANDLE file) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
  return (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HANDLE openExisting(Opening& opening) {
  // An existing file is opened wherever its name leads: a user's own link to
  // a table is meant to be followed.
  const HANDLE file = opening.open(OPEN_EXISTING, opening.attributes);
  // On Windows the open itself refuses to write a read-only file.
  if (file != INVALID_HANDLE_VALUE && (opening.access & GENERIC_WRITE) && win32::runsUnderWine() &&
      isReadOnlyFile(file))
    return opening.refuse(file, ERROR_ACCESS_DENIED);
  return file;
}

// CREATE_NEW with FILE_FLAG_OPEN_REPARSE_POINT, which CreateFile forbids only
// with CREATE_ALWAYS: a name that exists in any form, a link to nowhere
// included, is refused with ERROR_FILE_EXISTS, so nothing is ever made where
// a link leads, and a file made is the name's own new file. (Wine ignores
// the flag, but makes no file through a link either.)
HANDLE makeNew(Opening& opening) {
  return opening.open(CREATE_NEW, opening.attributes | FILE_FLAG_OPEN_REPARSE_POINT);
}

// Empties a file that a create found, as CREATE_ALWAYS empties it; `judged`:
// only when it is the name's own file, judged on the handle before anything
// is changed, not a link nor a file with other names.
HANDLE emptyExisting(Opening& opening, HANDLE file, bool judged) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A device or a pipe by its own name: nothing to truncate.
    if (!judged || win32::isDeviceName(opening.name)) return file;
    return opening.refuse(file, ERROR_ACCESS_DENIED);
  }
  if (judged) {
    const win32::Judgement judgement =
        win32::judgeHandle(file, opening.name, win32::Purpose::kContents);
    if (!judgement.itself) return opening.refuse(file, judgement.error);
  }
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return opening.refuse(file, GetLastError());
  // CREATE_ALWAYS refuses a read-only file, and, asked for none of them, a
  // hidden or a system one.
  if ((basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 ||
      ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
       (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0))
    return opening.refuse(file, ERROR_ACCESS_DENIED);
  // What CREATE_ALWAYS does to an existing file: empty, with the attributes
  // given (of these only read-only needs a call).
  if (!SetEndOfFile(file)) return opening.refuse(file, GetLastError());
  if (opening.attributes & FILE_ATTRIBUTE_READONLY) {
    std::memset(&basic, 0, sizeof basic);
    basic.FileAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
      return opening.refuse(file, GetLastError());
  }
  return file;
}

// CREATE_ALWAYS would truncate whatever the name leads to before the file
// could be looked at. So, `judged`, the file is made new first (after the
// erase that comes before a table's creation, the one open it takes); a name
// that is taken is opened as itself (a link as the link), judged on that
// handle, and only then emptied. A name that is neither (wine opens no link
// to nowhere) is tried once more, in case a file came or went in between.
// Not `judged`, an existing file is opened wherever a link leads and
// emptied, and a missing one made where a link to nowhere leads.
HANDLE makeOrEmpty(Opening& opening, bool judged) {
  opening.access |= GENERIC_WRITE;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (judged) {
      const HANDLE made = makeNew(opening);
      if (made != INVALID_HANDLE_VALUE || opening.error != ERROR_FILE_EXISTS) return made;
    }
    const HANDLE file = opening.open(OPEN_EXISTING, judged ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    if (file != INVALID_HANDLE_VALUE) return emptyExisting(opening, file, judged);
    if (opening.error != ERROR_FILE_NOT_FOUND) return file;
    if (!judged) {
      const HANDLE made = opening.open(CREATE_ALWAYS, opening.attributes);
      if (made != INVALID_HANDLE_VALUE || opening.error != ERROR_FILE_EXISTS) return made;
    }
  }
  opening.error = ERROR_ACCESS_DENIED;
  return INVALID_HANDLE_VALUE;
}

}  // namespace

OsHandle Win32Platform::createFile(const char* name, std::uint32_t access, std::uint32_t share,
                                   Disposition disposition, std::uint32_t attributes,
                                   bool inheritable) {
  Opening opening;
  opening.name = name;
  if (access & kAccessRead) opening.access |= GENERIC_READ;
  if (access & kAccessWrite) opening.access |= GENERIC_WRITE;
  if (share & kShareRead) opening.share |= FILE_SHARE_READ;
  if (share & kShareWrite) opening.share |= FILE_SHARE_WRITE;
  opening.attributes = attributes;
  opening.security.nLength = sizeof opening.security;
  opening.security.lpSecurityDescriptor = nullptr;
  opening.security.bInheritHandle = inheritable ? TRUE : FALSE;
  HANDLE file = INVALID_HANDLE_VALUE;
  switch (disposition) {
    case Disposition::kOpenExisting:
      file = openExisting(opening);
      break;
    case Disposition::kCreateNew:
      file = makeNew(opening);
      break;
    case Disposition::kCreateAlways:
      file = makeOrEmpty(opening, true);
      break;
    case Disposition::kCreateAlwaysThroughLink:
      file = makeOrEmpty(opening, false);
      break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    lastError_ = opening.error;
    return kInvalidHandle;
  }
  return fromHandle(file);
}

bool Win32Platform::closeHandle(OsHandle handle) {
  return CloseHandle(toHandle(handle)) ? true : fail();
}

bool Win32Platform::readFile(OsHandle handle, void* buffer, std::uint32_t count,
                             std::uint32_t* done) {
  DWORD got = 0;
  const BOOL ok = ReadFile(toHandle(handle), buffer, count, &got, nullptr);
  *done = got;
  return ok ? true : fail();
}

bool Win32Platform::writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                              std::uint32_t* done) {
  DWORD put = 0;
  const BOOL ok = WriteFile(toHandle(handle), buffer, count, &put, nullptr);
  *done = put;
  return ok ? true : fail();
}

bool Win32Platform::setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                                   std::uint32_t* position) {
  // SetFilePointer with no high part refuses a place beyond 32 bits, but not
  // everywhere without moving (wine moves there and answers the low part).
  // So the move is a 64-bit one, and a place beyond 32 bits is left again,
  // back to where the file stood: from the start it cannot happen, from the
  // current place that is the new place less the distance, and from the end
  // it is asked for before the move. A place before the start is refused
  // without moving.
  const HANDLE file = toHandle(handle);
  LARGE_INTEGER before;
  before.QuadPart = 0;
  if (method == MoveMethod::kEnd && !SetFilePointerEx(file, before, &before, FILE_CURRENT))
    return fail();
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER reached;
  if (!SetFilePointerEx(file, move, &reached, moveMethod(method))) return fail();
  if (reached.QuadPart > 0xFFFFFFFFll) {
    if (method == MoveMethod::kCurrent) before.QuadPart = reached.QuadPart - distance;
    SetFilePointerEx(file, before, nullptr, FILE_BEGIN);
    lastError_ = ERROR_INVALID_PARAMETER;
    return false;
  }
  *position = static_cast<std::uint32_t>(reached.QuadPart);
  return true;
}

bool Win32Platform::setEndOfFile(OsHandle handle) {
  const HANDLE file = toHandle(handle);
  if (SetEndOfFile(file)) return true;
  fail();
  // Windows says access denied for a handle that may not write; wine says
  // invalid parameter or invalid handle, for a disk file's handle that is
  // as valid as any.
  if ((lastError_ == ERROR_INVALID_PARAMETER || lastError_ == ERROR_INVALID_HANDLE) &&
      GetFileType(file) == FILE_TYPE_DISK)
    lastError_ = ERROR_ACCESS_DENIED;
  return false;
}

bool Win32Platform::getFileSize(OsHandle handle, std::uint32_t* size) {
  SetLastError(ERROR_SUCCESS);
  const DWORD low = GetFileSize(toHandle(handle), nullptr);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return fail();
  *size = low;
  return true;
}

FileType Win32Platform::getFileType(OsHandle handle) {
  SetLastError(ERROR_SUCCESS);
  switch (GetFileType(toHandle(handle))) {
    case FILE_TYPE_DISK:
      return FileType::kDisk;
    case FILE_TYPE_CHAR:
      return FileType::kChar;
    case FILE_TYPE_PIPE:
      return FileType::kPipe;
    default:
      // Still ERROR_SUCCESS when the type is merely unknown.
      lastError_ = GetLastError();
      return FileType::kUnknown;
  }
}

std::uint32_t Win32Platform::getFileAttributes(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) fail();
  return attributes;
}

// DeleteFileA and RemoveDirectoryA would remove, under wine, what a link of
// the name leads to. So the name is opened as itself (on Windows a link is
// opened as the link), judged to be that very entry, and removed through the
// handle that was judged, never looked up again. A link that cannot be had
// as itself is not removed: kAccessDenied.
bool Win32Platform::removeName(const char* name, bool directory) {
  if (*name == '\0' && directory) {
    lastError_ = ERROR_INVALID_NAME;
    return false;
  }
  return answer(
      throughEntry(name, DELETE | FILE_READ_ATTRIBUTES, directory ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                   [&](HANDLE file) -> DWORD {
                     FILE_BASIC_INFO basic;
                     if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
                       return GetLastError();
                     if (directory != ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
                       return directory ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED;
                     if (const DWORD error = entryError(file, name)) return error;
                     return win32::removeThrough(file) ? ERROR_SUCCESS : GetLastError();
                   }));
}

bool Win32Platform::deleteFile(const char* name) {
  return removeName(name, false);
}

// MoveFileA would move, under wine, what a link of the source's name leads
// to, out of its folder. So the source is judged as a removal is, and renamed
// through that handle.
bool Win32Platform::moveName(const char* from, const char* to, bool replacing) {
  const std::optional<std::wstring> target = win32::renameTarget(to);
  if (!target) {
    // As MoveFileA answers: an empty name is a path not found.
    lastError_ = *to == '\0' ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME;
    return false;
  }
  return answer(throughEntry(
      from, DELETE | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, [&](HANDLE file) -> DWORD {
        if (const DWORD error = entryError(file, from)) return error;
        if (replacing && replacesReadOnly(to)) return ERROR_ACCESS_DENIED;
        return win32::renameThrough(file, *target, replacing) ? ERROR_SUCCESS : GetLastError();
      }));
}

bool Win32Platform::moveFile(const char* from, const char* to) {
  return moveName(from, to, false);
}

bool Win32Platform::replaceFile(const char* from, const char* to) {
  return moveName(from, to, true);
}

bool Win32Platform::fileIdentity(OsHandle handle, FileIdentity* identity) {
  return win32::identityOf(toHandle(handle), identity) ? true : fail();
}

// The name opened as itself, as a removal opens it, and judged so: under
// wine, where a link is opened as what it leads to, a link at the name gives
// no identity (kAccessDenied) rather than its target's.
bool Win32Platform::nameIdentity(const char* name, FileIdentity* identity) {
  return answer(throughEntry(
      name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, [&](HANDLE file) -> DWORD {
        if (const DWORD error = entryError(file, name)) return error;
        return win32::identityOf(file, identity) ? ERROR_SUCCESS : GetLastError();
      }));
}

bool Win32Platform::createDirectory(const char* name) {
  return CreateDirectoryA(name, nullptr) ? true : fail();
}

bool Win32Platform::removeDirectory(const char* name) {
  return removeName(name, true);
}

bool Win32Platform::setCurrentDirectory(const char* name) {
  return SetCurrentDirectoryA(name) ? true : fail();
}

std::optional<std::string> Win32Platform::currentDirectory() {
  // A buffer too small is answered with the size the path needs, its NUL
  // included; the directory may change in between, so ask until it fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = GetCurrentDirectoryA(size, buffer.data());
    if (got == 0) {
      fail();
      return std::nullopt;
    }
    if (got < size) return std::string(buffer.data(), got);
    buffer.resize(got);
  }
}

bool Win32Platform::lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                             std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  return LockFile(toHandle(handle), offsetLow, offsetHigh, lengthLow, lengthHigh) ? true : fail();
}

bool Win32Platform::unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                               std::uint32_t lengthLow, std::uint32_t lengthHigh) {
  if (UnlockFile(toHandle(handle), offsetLow, offsetHigh, lengthLow, lengthHigh)) return true;
  fail();
  // Windows says ERROR_NOT_LOCKED for a range that is not locked through
  // this handle; wine says ERROR_LOCK_VIOLATION.
  if (lastError_ == ERROR_LOCK_VIOLATION) lastError_ = ERROR_NOT_LOCKED;
  return false;
}

bool Win32Platform::duplicateHandle(OsHandle handle, OsHandle* duplicate) {
  const HANDLE self = GetCurrentProcess();
  HANDLE copy = nullptr;
  if (!DuplicateHandle(self, toHandle(handle), self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return fail();
  }
  *duplicate = fromHandle(copy);
  return true;
}

std::uint32_t Win32Platform::lastError() {
  return lastError_;
}

std::string Win32Platform::errorText(std::uint32_t error) {
  return systemText(error);
}

OsHandle Win32Platform::getStdHandle(StdStream stream) {
  DWORD which = STD_INPUT_HANDLE;
  if (stream == StdStream::kOutput) which = STD_OUTPUT_HANDLE;
  if (stream == StdStream::kError) which = STD_ERROR_HANDLE;
  const HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE) fail();
  return fromHandle(handle);
}

std::span<const std::uint8_t> Win32Platform::inheritedBlock() {
  return inherited_;
}

std::uint32_t Win32Platform::setHandleCount(std::uint32_t count) {
  return SetHandleCount(count);
}

std::string Win32Platform::moduleFileName() {
  // A result that fills the whole buffer may have been cut: try a larger one,
  // up to the longest path Windows has.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (got == 0) {
      fail();
      return std::string();
    }
    if (got < size || size >= 32768) return std::string(buffer.data(), got < size ? got : size);
    buffer.resize(static_cast<std::size_t>(size) * 2);
  }
}

LocalTime Win32Platform::localTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalTime time;
  time.year = now.wYear;
  time.month = now.wMonth;
  time.day = now.wDay;
  time.hour = now.wHour;
  time.minute = now.wMinute;
  time.second = now.wSecond;
  return time;
}

std::optional<std::string> Win32Platform::getEnv(const char* name) {
  return readEnv(name);
}

std::string Win32Platform::systemName() {
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return "Windows";
  return "Windows " + std::to_string(version.dwMajorVersion) + "." +
         std::to_string(version.dwMinorVersion) + " (build " +
         std::to_string(version.dwBuildNumber) + ")";
}

std::uint64_t Win32Platform::availableMemory() {
  MEMORYSTATUSEX status;
  std::memset(&status, 0, sizeof status);
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullAvailPhys;
}

void Win32Platform::exitProcess(int code) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

void Win32Platform::exitBySignal(int) {
  std::fflush(nullptr);
  ExitProcess(3);
}

WindowHandle Win32Platform::activeWindow() {
  return reinterpret_cast<WindowHandle>(GetActiveWindow());
}

int Win32Platform::messageBox(WindowHandle owner, const char* text, const char* title,
                              std::uint32_t style) {
  return recordThenDispatch(
      boxMode_, boxLog_ != kInvalidHandle, text, title, style,
      [this](const std::string& line) {
        // The line is short; one write puts it at the end as a whole. The
        // first that fails is told, and the log is closed.
        DWORD put = 0;
        const bool written = WriteFile(toHandle(boxLog_), line.data(),
                                       static_cast<DWORD>(line.size()), &put, nullptr) != 0;
        if (written && put == line.size()) return;
        const DWORD error = written ? ERROR_DISK_FULL : GetLastError();
        tellOnStandardError(boxLogWriteFailure(boxLogName_, systemText(error), put != 0));
        CloseHandle(toHandle(boxLog_));
        boxLog_ = kInvalidHandle;
      },
      [&] { return MessageBoxA(reinterpret_cast<HWND>(owner), text, title, style); },
      [](const std::string& unshown) { writeStandardError(unshown); });
}

}  // namespace qn::platform
