#include "platform/win32/name_judgement.h"

#include <string_view>

namespace qn::platform::win32 {
namespace {

// The values of the system's headers, which this file does not include.
constexpr std::uint32_t kAttributeReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
// IsReparseTagNameSurrogate: the tag's bit that says the reparse point
// stands for another named entity of the system (symbolic links, junctions).
constexpr std::uint32_t kNameSurrogateBit = 0x20000000;
constexpr std::uint32_t kAccessDenied = 5;  // ERROR_ACCESS_DENIED

Judgement itself() {
  return Judgement{true, 0};
}

Judgement refused(std::uint32_t error) {
  // A call that failed without a number still fails.
  return Judgement{false, error != 0 ? error : kAccessDenied};
}

bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The system compares the folders of a path without regard to letter case;
// outside ASCII the folders' own final paths are compared instead.
bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i];
    wchar_t y = b[i];
    if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - L'a' + L'A');
    if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - L'a' + L'A');
    if (x != y) return false;
  }
  return true;
}

// A path split after its last separator: the folder with its separator, and
// the last part. Separators at the end (a folder named "dir\") are not a
// part of their own.
struct Split {
  std::wstring_view folder;
  std::wstring_view leaf;
};

std::optional<Split> split(std::wstring_view path) {
  while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
  std::size_t at = path.size();
  while (at > 0 && !isSeparator(path[at - 1])) --at;
  if (at == 0 || at == path.size()) return std::nullopt;
  return Split{path.substr(0, at), path.substr(at)};
}

bool endsInSeparator(std::wstring_view path) {
  return !path.empty() && isSeparator(path.back());
}

// Wine: whether the handle's final path is the name's own place.
Judgement byPath(IdentityCalls& calls, const std::wstring& name) {
  const std::optional<std::wstring> full = calls.fullPath(name);
  if (!full) return refused(calls.lastError());
  const std::optional<std::wstring> final = calls.finalPath();
  if (!final) return refused(calls.lastError());
  const std::wstring asked = withoutLongPrefix(*full);
  const std::wstring held = withoutLongPrefix(*final);
  const std::optional<Split> askedParts = split(asked);
  const std::optional<Split> heldParts = split(held);
  if (!askedParts || !heldParts) return refused(kAccessDenied);
  // The last part is the entry itself, not merely one of the same name in
  // another case: a link "A.dbf" to "a.dbf" beside it is still a link.
  if (askedParts->leaf != heldParts->leaf) {
    const std::wstring entry(askedParts->folder.data(),
                             askedParts->folder.size() + askedParts->leaf.size());
    const std::optional<std::wstring> found = calls.entryName(entry);
    if (!found) return refused(calls.lastError());
    if (*found != heldParts->leaf) return refused(kAccessDenied);
  }
  if (sameIgnoringCase(askedParts->folder, heldParts->folder)) return itself();
  // The folder was reached through a link on the way, or named otherwise:
  // the handle is the entry when it is in that folder.
  std::optional<std::wstring> folder = calls.finalPathOfFolder(std::wstring(askedParts->folder));
  if (!folder) return refused(calls.lastError());
  std::wstring heldFolder = withoutLongPrefix(std::move(*folder));
  if (!endsInSeparator(heldFolder)) heldFolder.push_back(L'\\');
  return sameIgnoringCase(heldFolder, heldParts->folder) ? itself() : refused(kAccessDenied);
}

}  // namespace

Judgement judge(IdentityCalls& calls, const std::wstring& name, Purpose purpose) {
  if (purpose == Purpose::kContents) {
    std::uint32_t links = 0;
    if (!calls.linkCount(&links)) return refused(calls.lastError());
    if (links > 1) return refused(kAccessDenied);
    std::uint32_t attributes = 0;
    std::uint32_t tag = 0;
    if (!calls.attributeTag(&attributes, &tag)) return refused(calls.lastError());
    if ((attributes & kAttributeReparsePoint) != 0 && (tag & kNameSurrogateBit) != 0)
      return refused(kAccessDenied);
  }
  // On Windows the handle holds what the name names, a link as itself.
  if (!calls.isWine()) return itself();
  return byPath(calls, name);
}

bool isDeviceName(IdentityCalls& calls, const std::wstring& name) {
  const std::optional<std::wstring> full = calls.fullPath(name);
  return full && full->compare(0, 4, L"\\\\.\\") == 0;
}

std::wstring withoutLongPrefix(std::wstring path) {
  const std::wstring_view view(path);
  if (view.substr(0, 8) == L"\\\\?\\UNC\\") return L"\\\\" + path.substr(8);
  // "\\?\" and a drive letter, a colon and a separator (or nothing).
  if (view.size() >= 6 && view.substr(0, 4) == L"\\\\?\\" && view[5] == L':' &&
      ((view[4] >= L'A' && view[4] <= L'Z') || (view[4] >= L'a' && view[4] <= L'z')) &&
      (view.size() == 6 || isSeparator(view[6])))
    return path.substr(4);
  return path;
}

}  // namespace qn::platform::win32
