#include "tables/table_format.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace qn::tables {
namespace {

// `v` little-endian at `at`: as it stands in memory on a little-endian
// machine, byte by byte on any other.
template <class Number>
void putLittle(std::uint8_t* at, Number v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &v, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof v; ++i)
      at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
  }
}

std::uint16_t get16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t get32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  // Starts at the highest byte, so each shift makes room for the next lower one: 0A 01 00 00 gives
  // 266.
  for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> encodeHeader(const TableHeader& header) {
  std::array<std::uint8_t, kHeaderSize> bytes{};
  bytes[0] = header.version;
  bytes[1] = header.year;
  bytes[2] = header.month;
  bytes[3] = header.day;
  putLittle(&bytes[4], header.recordCount);
  putLittle(&bytes[8], header.headerLength);
  putLittle(&bytes[10], header.recordLength);
  bytes[28] = header.tableFlags;
  return bytes;
}

TableHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  TableHeader header;
  header.version = bytes[0];
  header.year = bytes[1];
  header.month = bytes[2];
  header.day = bytes[3];
  header.recordCount = get32(&bytes[4]);
  header.headerLength = get16(&bytes[8]);
  header.recordLength = get16(&bytes[10]);
  header.tableFlags = bytes[28];
  return header;
}

// The first eight bytes of the name are looked at as one word: a byte that
// is 0x00, and no other, keeps its high bit in `zeros` (nothing carries
// between the bytes), so the first of them is found without a loop. The
// bytes after the word are looked at one by one.
std::string_view descriptorName(std::span<const std::uint8_t, kDescriptorSize> bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  std::size_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t word;
    std::memcpy(&word, begin, sizeof word);
    const std::uint64_t zeros = ~(((word & kLow7) + kLow7) | word | kLow7);
    if (zeros != 0) return {begin, static_cast<std::size_t>(std::countr_zero(zeros) / 8)};
    length = sizeof word;
  }
  while (length < kDescriptorNameSize && bytes[length] != 0) ++length;
  return {begin, length};
}

void encodeNewDescriptor(std::span<const unsigned char, kStoredNameLength> name, char type,
                         std::uint16_t length, std::uint16_t decimals,
                         std::span<std::uint8_t, kDescriptorSize> out) {
  std::memset(out.data(), 0, out.size());
  std::memcpy(out.data(), name.data(), name.size());
  out[kDescriptorType] = static_cast<std::uint8_t>(type);
  out[kDescriptorLength] = static_cast<std::uint8_t>(length & 0xFF);
  out[kDescriptorDecimals] = type == 'C' ? static_cast<std::uint8_t>(length >> 8)
                                         : static_cast<std::uint8_t>(decimals & 0xFF);
}

}  // namespace qn::tables
