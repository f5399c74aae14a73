/*
 * Makes and opens the memo file beside a table in two formats, which differ in their header bytes
 * and in where the block size comes from. Creating passes a finished header to createMemo; opening
 * has openMemo fill an 8-byte buffer, after which the caller sets the table state's memoBlockSize.
 * Both helpers work on area.table.memoFile through the file layer of the area's context, which
 * must be set beforehand.
 */
#include "tables/memo_file.h"

#include "files/file_layer.h"
#include "tables/names.h"
#include "tables/table_driver.h"

namespace qn::tables {
namespace {

constexpr std::uint32_t kFptFirstFreeBlock = 8;
constexpr std::uint32_t kFptBlockSize = 64;
constexpr std::uint32_t kDbtFirstFreeBlock = 1;
constexpr std::uint32_t kDbtBlockSize = 512;

// The first bytes of a memo file, which hold its block size.
using MemoStart = std::array<std::uint8_t, 8>;

// Highest byte first: 64 at offset 4 leaves 00 00 00 40 in bytes 4 to 7.
void putBigEndian(MemoHeader& header, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i)
    header[at + i] = static_cast<std::uint8_t>((v >> (8 * (3 - i))) & 0xFF);
}

bool createMemo(WorkArea& area, const OpenInfo& info, const MemoHeader& header);
bool openMemo(WorkArea& area, const OpenInfo& info, MemoStart& start);

}  // namespace

MemoHeader fptHeader() {
  MemoHeader header{};
  putBigEndian(header, 0, kFptFirstFreeBlock);
  putBigEndian(header, 4, kFptBlockSize);
  return header;
}

MemoHeader dbtHeader() {
  MemoHeader header{};
  // One byte is enough for a little-endian number below 256; the zeroed header supplies the rest.
  header[0] = static_cast<std::uint8_t>(kDbtFirstFreeBlock);
  return header;
}

bool createDbtMemo(WorkArea& area, const OpenInfo& info) {
  return createMemo(area, info, dbtHeader());
}

bool createFptMemo(WorkArea& area, const OpenInfo& info) {
  return createMemo(area, info, fptHeader());
}

bool openDbtMemo(WorkArea& area, const OpenInfo& info) {
  MemoStart start{};
  if (!openMemo(area, info, start)) return false;
  area.table.memoBlockSize = kDbtBlockSize;
  return true;
}

// The ".fpt" block size is big-endian at bytes 4 to 7.
bool openFptMemo(WorkArea& area, const OpenInfo& info) {
  MemoStart start{};
  if (!openMemo(area, info, start)) return false;
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  area.table.memoBlockSize = static_cast<std::uint32_t>(start[4]) << 24 |
                             static_cast<std::uint32_t>(start[5]) << 16 |
                             static_cast<std::uint32_t>(start[6]) << 8 | start[7];
  return true;
}

core::String memoFileName(std::string_view dataFileName, std::string_view extension) {
  NameParts parts = splitFileName(dataFileName);
  core::String name = core::toString(parts.path);
  name.append(parts.base);
  name.append(extension);
  // The cut falls on the end, so the extension goes first: 253 characters and ".fpt" end in ".f".
  if (name.size() > kFileNameLength) name.resize(kFileNameLength);
  return name;
}

namespace {

bool createMemo(WorkArea& area, const OpenInfo& info, const MemoHeader& header) {
  files::FileLayer& layer = area.context->files;
  TableState& table = area.table;
  // The handle is captured by reference and so read when the write runs, once the file has been
  // made.
  auto write = [&] {
    return layer.write(table.memoFile, header.data(), kMemoHeaderSize) == kMemoHeaderSize;
  };
  return createAndWrite(area, table.memoFile, info.fileName, write);
}

bool openMemo(WorkArea& area, const OpenInfo& info, MemoStart& start) {
  files::FileLayer& layer = area.context->files;
  TableState& table = area.table;
  if (!openRetrying(area, table.memoFile, info.fileName, openMode(info))) return false;
  if (!seekFromStart(layer, table.memoFile, 0) ||
      layer.read(table.memoFile, start.data(), start.size()) != start.size()) {
    raiseCorruption(area, info.fileName);
    return false;
  }
  return true;
}

}  // namespace

}  // namespace qn::tables
