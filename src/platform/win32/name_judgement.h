// Whether an open handle is the object that its name names, judged from what
// the system says of the object.
//
// The Windows platform opens a name with FILE_FLAG_OPEN_REPARSE_POINT, so
// that a link is opened as itself. Such a handle is the name's own entry,
// whatever it holds; for its contents, a reparse point whose tag is a name
// surrogate (a symbolic link, a junction) is a link, and anything else is
// the file itself. Nothing here asks for a path, which the system cannot
// always give (a volume without a drive letter, a RAM disk, a share with a
// folder on the way that may not be read).
//
// Wine ignores the flag and shows a Unix link as the object it leads to. So
// where the system is wine, and only there, the handle is also judged by its
// path: it is the name's own object when its final path is the name's own
// place, the final path of the folder the name is in followed by the name's
// last part (the folders on the way may be links). A path that cannot be had
// there is the failure of that call, not a link.
//
// The few system calls that decide are behind IdentityCalls, so that tests
// can answer as the system documents; this file includes no system header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qn::platform::win32 {

// The system's answers about one open handle and the name it was opened by.
// A call that fails leaves its error number for lastError().
class IdentityCalls {
 public:
  virtual ~IdentityCalls() = default;

  // Whether the system is wine: ntdll.dll exports wine_get_version, which
  // Windows' ntdll.dll does not (GetModuleHandleW, GetProcAddress).
  virtual bool isWine() = 0;

  // GetFileInformationByHandleEx with FileAttributeTagInfo: the handle's
  // FileAttributes and, when they hold FILE_ATTRIBUTE_REPARSE_POINT, its
  // ReparseTag.
  virtual bool attributeTag(std::uint32_t* attributes, std::uint32_t* tag) = 0;

  // GetFileInformationByHandle: nNumberOfLinks, the number of names of the
  // handle's file.
  virtual bool linkCount(std::uint32_t* links) = 0;

  // GetFinalPathNameByHandleW with FILE_NAME_NORMALIZED | VOLUME_NAME_DOS.
  virtual std::optional<std::wstring> finalPath() = 0;

  // GetFullPathNameW of a name.
  virtual std::optional<std::wstring> fullPath(const std::wstring& name) = 0;

  // The final path (as finalPath) of the folder `folder`, opened with
  // CreateFileW and FILE_FLAG_BACKUP_SEMANTICS.
  virtual std::optional<std::wstring> finalPathOfFolder(const std::wstring& folder) = 0;

  // FindFirstFileW of a full path: the cFileName of the entry found, the
  // name as its folder holds it (another letter case, the long form of a
  // short name).
  virtual std::optional<std::wstring> entryName(const std::wstring& path) = 0;

  // The error number of the call above that failed last.
  virtual std::uint32_t lastError() = 0;
};

// What is to be done through the handle.
enum class Purpose {
  // The entry is removed or renamed: a link opened as itself is as much the
  // name's own entry as a file.
  kEntry,
  // The file's contents are cut: a link is not the name's own file, nor is
  // a file that has more names than this one (a hard link), whose other
  // names would see it emptied.
  kContents,
};

struct Judgement {
  // True when the handle is the name's own object for the purpose.
  bool itself = false;
  // Otherwise the error number the call fails with: ERROR_ACCESS_DENIED for
  // a link or a file with other names, the error of a call that failed.
  std::uint32_t error = 0;
};

// Judges a handle opened from `name` (as wide characters) with
// FILE_FLAG_OPEN_REPARSE_POINT, whose calls `calls` answers.
Judgement judge(IdentityCalls& calls, const std::wstring& name, Purpose purpose);

// True when `name` is in the device namespace (its full path begins with
// "\\.\": "\\.\PIPE\x", "NUL", "COM1"), where nothing is a link.
bool isDeviceName(IdentityCalls& calls, const std::wstring& name);

// A path the system gave with a long prefix, in the form the same place has
// without it: "\\?\C:\x" is "C:\x" and "\\?\UNC\host\share" is
// "\\host\share"; any other ("\\?\Volume{...}\x") is kept as it is, having
// no other form.
std::wstring withoutLongPrefix(std::wstring path);

}  // namespace qn::platform::win32
