#include "platform/win32/name_identity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn::platform::win32 {
namespace {

constexpr DWORD kLongestPath = 32768 * 3;

// A path call that answers the size it needs, its NUL included, when the
// buffer is too small; asked again until the answer fits.
template <typename Call>
std::optional<std::string> askPath(Call call) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = call(buffer.data(), size);
    if (got == 0) return std::nullopt;
    if (got < size) return std::string(buffer.data(), got);
    // Wine answers the length without the NUL: one more, at the least.
    if (got >= kLongestPath) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(got) + 1);
  }
}

// "\\?\C:\x" is "C:\x", and "\\?\UNC\host\share" is "\\host\share".
std::string withoutLongPrefix(std::string path) {
  const std::string_view view(path);
  if (view.substr(0, 8) == "\\\\?\\UNC\\") return "\\\\" + path.substr(8);
  if (view.substr(0, 4) == "\\\\?\\") return path.substr(4);
  return path;
}

std::optional<std::string> fullPathOf(const char* name) {
  auto full = askPath(
      [&](char* buffer, DWORD size) { return GetFullPathNameA(name, size, buffer, nullptr); });
  if (full) *full = withoutLongPrefix(std::move(*full));
  return full;
}

std::optional<std::string> finalPathOf(HANDLE handle) {
  auto path = askPath([&](char* buffer, DWORD size) {
    return GetFinalPathNameByHandleA(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  if (path) *path = withoutLongPrefix(std::move(*path));
  return path;
}

// The system compares the folders of a path without regard to letter case.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A path split after its last separator: the folder with its separator, and
// the last part.
struct Split {
  std::string_view folder;
  std::string_view leaf;
};

std::optional<Split> split(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos || at + 1 == path.size()) return std::nullopt;
  return Split{path.substr(0, at + 1), path.substr(at + 1)};
}

// The directory entry that `name` is found as: the same name, or the one that
// differs in letter case or is the long form of a short name.
std::optional<std::string> entryNameOf(const char* name) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return std::string(found.cFileName);
}

// The final path of the folder `folder` (given with its last separator),
// with a separator at its end.
std::optional<std::string> finalFolderOf(const std::string& folder) {
  const HANDLE handle =
      CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> path = finalPathOf(handle);
  CloseHandle(handle);
  if (path && (path->empty() || path->back() != '\\')) path->push_back('\\');
  return path;
}

}  // namespace

bool namesItself(HANDLE handle, const char* name) {
  const std::optional<std::string> full = fullPathOf(name);
  const std::optional<std::string> final = finalPathOf(handle);
  if (!full || !final) return false;
  const std::optional<Split> asked = split(*full);
  const std::optional<Split> held = split(*final);
  if (!asked || !held) return false;
  // The last part is the entry itself, not merely one of the same name in
  // another case: a link "A.dbf" to "a.dbf" beside it is still a link.
  if (asked->leaf != held->leaf) {
    const std::optional<std::string> entry = entryNameOf(name);
    if (!entry || *entry != held->leaf) return false;
  }
  if (sameIgnoringCase(asked->folder, held->folder)) return true;
  // The folder was reached through a link on the way, or named otherwise:
  // the handle is the entry when it is in that folder.
  const std::optional<std::string> folder = finalFolderOf(std::string(asked->folder));
  return folder && sameIgnoringCase(*folder, held->folder);
}

bool isDeviceName(const char* name) {
  const std::optional<std::string> full = fullPathOf(name);
  return full && std::string_view(*full).substr(0, 4) == "\\\\.\\";
}

}  // namespace qn::platform::win32
