// The state a work area keeps for the table open in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/allocator.h"
#include "files/file_layer.h"
#include "tables/field_list.h"
#include "tables/names.h"

namespace qn::tables {

// The local calendar date a table was last written, as its header holds it.
struct LastUpdate {
  std::uint16_t year = 0;  // 1900 + the header's year byte
  std::uint8_t month = 0;
  std::uint8_t day = 0;
};

struct TableState {
  // The data file: its name (freed at close) and its file-layer handle.
  core::String dataFileName;
  // The memo file, for a table with memo fields: its name (freed at close)
  // in a block of its own, which a table without one never makes.
  TextBlock memoFileName;
  files::Handle dataFile = files::kNoHandle;
  files::Handle memoFile = files::kNoHandle;
  std::uint32_t memoBlockSize = 0;

  // 1 for the deletion flag plus the stored lengths; never above 65535.
  std::uint32_t recordLength = 0;
  std::uint32_t recordCount = 0;
  LastUpdate lastUpdate;
  std::uint16_t headerLength = 0;
  bool hasMemo = false;
  std::uint8_t tableFlags = 0;
  bool shared = false;
  bool readOnly = false;
  // The header must be written again when the table closes.
  bool rewriteHeader = false;

  FieldList fields;
  // The whole names of the fields whose name is longer than its head.
  LongFieldNames longFieldNames;
  // One record; sized by the record length, so never above 65535 bytes.
  core::Vector<std::uint8_t> recordBuffer;

  // The name of field `i`: in place, or kept whole beside the fields.
  std::string_view fieldName(std::size_t i) const {
    const FieldName& name = fields[i].name;
    return name.inPlace() ? name.inPlaceChars() : longFieldNames.name(i, name.size());
  }
};

}  // namespace qn::tables
