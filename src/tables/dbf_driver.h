// The DBF table driver, derived from the generic base.
//
// It keeps each field's offset in the record, writes new tables (one create,
// one positioning to offset 0, three writes), opens existing ones (one read
// of the header and one of the descriptors), writes ".dbt" memo files and
// marks memo tables with version 0x83.
#pragma once

#include <cstdint>

#include "tables/table_driver.h"

namespace qn::tables {

struct DriverEntry;
class DriverRegistry;

// The provider registered as "DBF_GETFUNCTABLE": fills the entry's table with the
// generic base and the DBF operations. Always succeeds.
bool DBF_GETFUNCTABLE(const DriverRegistry& registry, DriverEntry& entry);

// Opens an existing table: the alias, the data file, its header, the memo
// file when the header has one, the fields, then the first record; then,
// when all of that succeeded and `then` is not null, `then`, a derived
// driver's own last step, whose result is the open's. A failed step returns
// at once: the command that made the area closes and releases it.
bool openDbfThen(WorkArea& area, const OpenInfo& info, bool (*then)(WorkArea&));
// The DBF driver's open: openDbfThen with no step after it.
bool openDbf(WorkArea& area, const OpenInfo& info);

// The DBF steps that a derived driver shares with its own version number.

// Reads the 32-byte header at offset 0: accepted when 32 bytes come and the
// version is 0x03 or `memoVersion`. Otherwise raises 32/1012 with the data
// file's name, CanRetry and CanDefault, and reads again while the answer is
// Retry. On success the table state takes the date, record count, header
// length, memo flag (version `memoVersion`) and table flags; the record
// length is not taken from the header.
bool readHeaderAccepting(WorkArea& area, std::uint8_t memoVersion);

// Writes the header from the table state at offset 0, with version
// `memoVersion` for a memo table and 0x03 otherwise, today's local date, and
// the count that the driver's recCount gives; leaves the file position at
// 32 and clears the rewrite-header flag. Fails when the positioning fails or
// fewer than 32 bytes are written.
bool writeHeaderWith(WorkArea& area, std::uint8_t memoVersion);

// The two as a driver's readHeader and writeHeader, for its memo version.
template <std::uint8_t kMemoVersion>
bool readHeaderOf(WorkArea& area) {
  return readHeaderAccepting(area, kMemoVersion);
}
template <std::uint8_t kMemoVersion>
bool writeHeaderOf(WorkArea& area) {
  return writeHeaderWith(area, kMemoVersion);
}

}  // namespace qn::tables
