/*
 * Marks files for deletion and compares them through open handles, and builds the byte record for
 * a rename through a handle. For that record, systemPathOf turns the 8-bit target into a full wide
 * path, which renameRecord appends to the fixed head of FILE_RENAME_INFO.
 */
#include "platform/win32/handle_actions.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace qn::platform::win32 {

bool deleteOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != FALSE;
}

bool sameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second))
    return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

namespace {

// The full path of an 8-bit name in the system's own form ("\??\C:\x",
// "\??\UNC\host\share\x"), in wide characters as the 8-bit calls read it.
std::optional<std::wstring> systemPathOf(const char* name) {
  std::wstring wide;
  const int needed = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(needed));
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), needed) != needed) return std::nullopt;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(full.size());
    const DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (got == 0) return std::nullopt;
    // A path that fits is counted without its NUL, so got is below size; otherwise got is the size
    // needed. With 260 characters and an answer of 300, the buffer grows to 301 and the call is
    // repeated.
    if (got < size) {
      full.resize(got);
      break;
    }
    full.resize(static_cast<std::size_t>(got) + 1);
  }
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
    return L"\\??\\" + full.substr(4);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> renameRecord(const char* to, bool replacing) {
  const std::optional<std::wstring> path = systemPathOf(to);
  if (!path) return std::nullopt;
  const std::size_t nameBytes = path->size() * sizeof(wchar_t);
  FILE_RENAME_INFO info;
  std::memset(&info, 0, sizeof info);
  info.ReplaceIfExists = replacing ? TRUE : FALSE;
  info.RootDirectory = nullptr;
  info.FileNameLength = static_cast<DWORD>(nameBytes);
  const auto* head = reinterpret_cast<const std::uint8_t*>(&info);
  // Stops at the offset of FileName, not at sizeof info, so that the name starts exactly where the
  // system reads it.
  std::vector<std::uint8_t> record(head, head + offsetof(FILE_RENAME_INFO, FileName));
  const auto* name = reinterpret_cast<const std::uint8_t*>(path->c_str());
  // The name with its terminating NUL.
  record.insert(record.end(), name, name + nameBytes + sizeof(wchar_t));
  return record;
}

}  // namespace qn::platform::win32
