// The DBF table file format: the 32-byte TableHeader at offset 0, then one
// 32-byte FieldDescriptor per field, then 0x0D 0x00, the records and 0x1A.
//
// TableHeader, 32 bytes at offset 0 (numbers little-endian):
//
//   offset width field          written by a new table
//   0      1     version        0x03; with a memo field 0xF5 (DBFCDX) or
//                               0x83 (DBF)
//   1      1     lastUpdate     (year - 1900) mod 256 of the local date
//   2      1       month        1 to 12
//   3      1       day          1 to 31
//   4      4     recordCount    0 (unsigned 32-bit)
//   8      2     headerLength   32 * n + 34 for n fields (unsigned 16-bit)
//   10     2     recordLength   1 + the stored lengths of all fields
//   12     16    reserved       0x00
//   28     1     tableFlags     0x00
//   29     3     reserved       0x00
//
// FieldDescriptor, 32 bytes per field from offset 32, in structure order:
//
//   offset width field          value
//   0      11    fieldName      the first 10 characters of the name, padded
//                               with 0x00; byte 10 is always 0x00
//   11     1     fieldType      the upper-case type letter
//   12     4     reserved       0x00
//   16     1     fieldLength    the stored length; for C its low byte
//   17     1     fieldDecimals  N: the decimals; C: the high byte of the
//                               length; D, L, M: 0x00
//   18     14    reserved       0x00
//
// After the descriptors stand 0x0D (end of header) and 0x00, both counted in
// headerLength, so the first record starts at offset headerLength. Each record
// is one status byte (0x20 in use, 0x2A deleted) and the fields in descriptor
// order. The last record is followed by 0x1A; a new table has no records and
// is exactly 32 * n + 35 bytes long.
//
// A reader counts (headerLength - 32) / 32 descriptors, rounded down, so the
// two bytes after the descriptors never count as a field, and rebuilds the
// record length from the descriptors instead of trusting recordLength.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qn::tables {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;

inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionDbfMemo = 0x83;
inline constexpr std::uint8_t kVersionCdxMemo = 0xF5;

inline constexpr std::uint8_t kEndOfHeader = 0x0D;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::uint8_t kRecordInUse = 0x20;

// The three bytes that close a new, empty table.
inline constexpr std::array<std::uint8_t, 3> kNewTableTail = {kEndOfHeader, 0x00, kEndOfFile};

// headerLength and recordLength are 16-bit: (65535 - 34) / 32 = 2046 fields
// at most, and a record of at most 65535 bytes.
inline constexpr std::uint32_t kMaxFields = 2046;
inline constexpr std::uint32_t kMaxRecordLength = 65535;
// N fields are at most 20 wide.
inline constexpr std::uint16_t kMaxNumericWidth = 20;
// Characters of a field name that reach the file.
inline constexpr std::size_t kStoredNameLength = 10;

struct TableHeader {
  std::uint8_t version = 0;
  std::uint8_t year = 0;  // years since 1900, mod 256
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t tableFlags = 0;
};

// The 32 bytes of `header`, every reserved byte 0x00.
std::array<std::uint8_t, kHeaderSize> encodeHeader(const TableHeader& header);

// The header fields read from 32 bytes; reserved bytes are ignored.
TableHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// The places of a descriptor's fields that a reader takes.
inline constexpr std::size_t kDescriptorNameSize = 11;
inline constexpr std::size_t kDescriptorType = 11;
inline constexpr std::size_t kDescriptorLength = 16;
inline constexpr std::size_t kDescriptorDecimals = 17;

// The name of the descriptor `bytes`: its stored bytes up to the first 0x00
// (all 11 when there is none). Points into `bytes`.
std::string_view descriptorName(std::span<const std::uint8_t, kDescriptorSize> bytes);

// Writes into `out` the 32 bytes of the descriptor of a field as a new
// table stores it: the name's stored bytes `name` (its first 10 characters,
// 0x00 after the last of a shorter one), the type letter, and length and
// decimals as the format wants them (for C the 16-bit length split over
// both bytes); every other byte 0x00.
void encodeNewDescriptor(std::span<const unsigned char, kStoredNameLength> name, char type,
                         std::uint16_t length, std::uint16_t decimals,
                         std::span<std::uint8_t, kDescriptorSize> out);

}  // namespace qn::tables
