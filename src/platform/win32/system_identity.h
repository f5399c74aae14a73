// The system's answers to the questions of name_judgement.h, from KERNEL32.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/name_judgement.h"

namespace qn::platform::win32 {

// The calls about `handle`, an open handle of the name being judged.
class SystemIdentityCalls : public IdentityCalls {
 public:
  explicit SystemIdentityCalls(HANDLE handle) : handle_(handle) {}

  bool isWine() override;
  bool attributeTag(std::uint32_t* attributes, std::uint32_t* tag) override;
  bool linkCount(std::uint32_t* links) override;
  std::optional<std::wstring> finalPath() override;
  std::optional<std::wstring> fullPath(const std::wstring& name) override;
  std::optional<std::wstring> finalPathOfFolder(const std::wstring& folder) override;
  std::optional<std::wstring> entryName(const std::wstring& path) override;
  std::uint32_t lastError() override { return error_; }

 private:
  std::optional<std::wstring> failed();

  HANDLE handle_;
  std::uint32_t error_ = ERROR_SUCCESS;
};

// Whether the process runs under wine (see IdentityCalls::isWine); asked of
// the system once.
bool runsUnderWine();

// An 8-bit name in wide characters, as the 8-bit calls read it (the ANSI
// code page); nothing when it cannot be converted.
std::optional<std::wstring> wideName(const char* name);

// GetFullPathNameW of `name`, of any length; nothing, with GetLastError,
// on failure.
std::optional<std::wstring> fullPathOf(const std::wstring& name);

// Judges `handle`, opened from the 8-bit `name`, for `purpose`.
Judgement judgeHandle(HANDLE handle, const char* name, Purpose purpose);

// Whether the 8-bit `name` is in the device namespace.
bool isDeviceName(const char* name);

}  // namespace qn::platform::win32
