/*
 * Answers the judging code's questions about an open handle with Win32 calls, and offers that
 * judging to callers that hold an 8-bit name. judgeHandle and isDeviceName widen the name, build a
 * SystemIdentityCalls and pass both on to the judging functions. Path queries run through askPath,
 * which grows its buffer until the answer fits. A failing method copies GetLastError into error_
 * before another call can change it; success leaves error_ as it was, so its value belongs to the
 * latest failure.
 */
#include "platform/win32/system_identity.h"

#include <cstddef>

namespace qn::platform::win32 {
namespace {

// The longest path the wide calls give, in characters.
constexpr DWORD kLongestPath = 32768;

// A path call that answers the size it needs, its NUL included, when the
// buffer is too small; asked again until the answer fits. Nothing, with
// GetLastError, when it fails.
template <typename Call>
std::optional<std::wstring> askPath(Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = call(buffer.data(), size);
    if (got == 0) return std::nullopt;
    if (got < size) {
      buffer.resize(got);
      return buffer;
    }
    // Wine answers the length without the NUL: one more, at the least.
    if (got >= kLongestPath) {
      // The call itself did not fail here, it only named a size, so the reason has to be set by
      // hand.
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return std::nullopt;
    }
    // A 260-character path answered as 260 makes the buffer 261, and the next call fits; without
    // the extra one the size would stay 260 and the loop would not end.
    buffer.resize(static_cast<std::size_t>(got) + 1);
  }
}

std::optional<std::wstring> finalPathOf(HANDLE handle) {
  return askPath([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

}  // namespace

std::optional<std::wstring> SystemIdentityCalls::failed() {
  error_ = GetLastError();
  return std::nullopt;
}

bool SystemIdentityCalls::isWine() {
  return runsUnderWine();
}

bool SystemIdentityCalls::attributeTag(std::uint32_t* attributes, std::uint32_t* tag) {
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!GetFileInformationByHandleEx(handle_, FileAttributeTagInfo, &info, sizeof info)) {
    error_ = GetLastError();
    return false;
  }
  *attributes = info.FileAttributes;
  *tag = info.ReparseTag;
  return true;
}

bool SystemIdentityCalls::linkCount(std::uint32_t* links) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_, &info)) {
    error_ = GetLastError();
    return false;
  }
  *links = info.nNumberOfLinks;
  return true;
}

std::optional<std::wstring> SystemIdentityCalls::finalPath() {
  std::optional<std::wstring> path = finalPathOf(handle_);
  return path ? path : failed();
}

std::optional<std::wstring> SystemIdentityCalls::fullPath(const std::wstring& name) {
  std::optional<std::wstring> path = fullPathOf(name);
  return path ? path : failed();
}

std::optional<std::wstring> SystemIdentityCalls::finalPathOfFolder(const std::wstring& folder) {
  // Backup semantics are what let CreateFileW open a folder. Reparse points are followed, so a
  // junction gives the final path of the folder it leads to.
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed();
  std::optional<std::wstring> path = finalPathOf(handle);
  // Taken before CloseHandle, which may change the last error.
  if (!path) error_ = GetLastError();
  CloseHandle(handle);
  return path;
}

std::optional<std::wstring> SystemIdentityCalls::entryName(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return failed();
  FindClose(search);
  // Only the last part of the path, spelled as the folder stores it: asking for run\a1.dbf can
  // give A1.dbf.
  return std::wstring(found.cFileName);
}

std::optional<std::wstring> fullPathOf(const std::wstring& name) {
  return askPath([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
}

bool runsUnderWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

std::optional<std::wstring> wideName(const char* name) {
  const int needed = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), needed) != needed) return std::nullopt;
  // The length -1 made the count include the NUL: "A1.dbf" needs 7 and is cut to 6.
  wide.resize(static_cast<std::size_t>(needed) - 1);
  return wide;
}

Judgement judgeHandle(HANDLE handle, const char* name, Purpose purpose) {
  const std::optional<std::wstring> wide = wideName(name);
  if (!wide) return Judgement{false, ERROR_INVALID_NAME};
  SystemIdentityCalls calls(handle);
  return judge(calls, *wide, purpose);
}

bool isDeviceName(const char* name) {
  const std::optional<std::wstring> wide = wideName(name);
  if (!wide) return false;
  // fullPath works from the name alone, so a path question needs no open handle.
  SystemIdentityCalls calls(INVALID_HANDLE_VALUE);
  return isDeviceName(calls, *wide);
}

}  // namespace qn::platform::win32
