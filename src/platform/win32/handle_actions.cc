#include "platform/win32/handle_actions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/system_identity.h"

namespace qn::platform::win32 {
namespace {

// The classes of Windows 10 1607 on, by their number in
// FILE_INFO_BY_HANDLE_CLASS, which the headers name only for a build that
// asks for that Windows.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Whether a SetFileInformationByHandle of a class newer than the system, or
// than its file system, was refused as such: an older Windows does not know
// the class (ERROR_INVALID_PARAMETER), a file system without the semantics
// says it does not support them (FAT: ERROR_NOT_SUPPORTED), and wine may not
// have it at all.
bool unsupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

std::optional<std::wstring> renameTarget(const char* name) {
  const std::optional<std::wstring> wide = wideName(name);
  if (!wide) return std::nullopt;
  const std::optional<std::wstring> got = fullPathOf(*wide);
  if (!got) return std::nullopt;
  const std::wstring& full = *got;
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
    return L"\\??\\" + full.substr(4);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

namespace {

// The FILE_RENAME_INFO record, as bytes, that renames to `path`: its first
// member is ReplaceIfExists for FileRenameInfo and, in the same place, the
// 32-bit Flags for FileRenameInfoEx.
std::vector<std::uint8_t> renameRecord(const std::wstring& path, DWORD flags) {
  const DWORD nameBytes = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  // The name with its terminating NUL; RootDirectory stays none.
  std::vector<std::uint8_t> record(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                   sizeof(wchar_t));
  std::memcpy(record.data(), &flags, sizeof flags);
  std::memcpy(record.data() + offsetof(FILE_RENAME_INFO, FileNameLength), &nameBytes,
              sizeof nameBytes);
  std::memcpy(record.data() + offsetof(FILE_RENAME_INFO, FileName), path.c_str(),
              nameBytes + sizeof(wchar_t));
  return record;
}

bool setInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                    std::vector<std::uint8_t> record) {
  return SetFileInformationByHandle(handle, kind, record.data(),
                                    static_cast<DWORD>(record.size())) != FALSE;
}

}  // namespace

bool removeThrough(HANDLE handle) {
  // FILE_DISPOSITION_INFO_EX: its Flags alone.
  DWORD now = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &now, sizeof now)) return true;
  if (!unsupported(GetLastError())) return false;
  FILE_DISPOSITION_INFO atClose;
  atClose.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &atClose, sizeof atClose) != FALSE;
}

bool renameThrough(HANDLE handle, const std::wstring& target, bool replacing) {
  const DWORD replace = replacing ? FILE_RENAME_FLAG_REPLACE_IF_EXISTS : 0;
  if (setInformation(handle, kFileRenameInfoEx,
                     renameRecord(target, replace | FILE_RENAME_FLAG_POSIX_SEMANTICS)))
    return true;
  if (!unsupported(GetLastError())) return false;
  // ReplaceIfExists, a BOOLEAN, is the low byte of the flags.
  return setInformation(handle, FileRenameInfo, renameRecord(target, replacing ? TRUE : FALSE));
}

bool identityOf(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity->links = info.nNumberOfLinks;
  // ReFS numbers its files with 128 bits, of which the file index holds 64
  // that need not be unique: where the system tells the whole number
  // (Windows 8 on), it is the identity.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    static_assert(sizeof id.FileId.Identifier == 16);
    identity->volume = id.VolumeSerialNumber;
    std::memcpy(&identity->index, id.FileId.Identifier, 8);
    std::memcpy(&identity->indexHigh, id.FileId.Identifier + 8, 8);
    return true;
  }
  identity->volume = info.dwVolumeSerialNumber;
  identity->index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity->indexHigh = 0;
  return true;
}

}  // namespace qn::platform::win32
