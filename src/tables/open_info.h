// openInfo: what a driver's create and open are told about the table.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_layer.h"

namespace qn::tables {

struct OpenInfo {
  std::uint16_t area = 0;
  std::string_view fileName;  // at most 255 characters, extension included
  std::string_view alias;     // at most 32 characters, as the command took it
  bool shared = false;
  bool readOnly = false;
};

// The file-layer open mode for `info`: read-only or read-write, shared (deny
// none) or exclusive.
inline std::uint16_t openMode(const OpenInfo& info) {
  std::uint16_t access = info.readOnly ? files::ModeRead : files::ModeReadWrite;
  std::uint16_t share = info.shared ? files::ShareDenyNone : files::ShareExclusive;
  return static_cast<std::uint16_t>(access | share);
}

}  // namespace qn::tables
