// The memo file beside a table with memo fields: its name, and the making
// and opening of both drivers' memo files, as their operations.
//
// A ".fpt" memo file (DBFCDX) starts with 512 bytes: the next free block
// number (8) and the block size (64), both big-endian 32-bit, then 504 bytes
// 0x00; an open takes its block size from bytes 4 to 7. A ".dbt" memo file
// (DBF) starts with 512 bytes: the little-endian 32-bit number 1, then 508
// bytes 0x00; its blocks are always 512 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/allocator.h"
#include "tables/open_info.h"
#include "tables/work_area.h"

namespace qn::tables {

inline constexpr std::size_t kMemoHeaderSize = 512;
using MemoHeader = std::array<std::uint8_t, kMemoHeaderSize>;

MemoHeader fptHeader();
MemoHeader dbtHeader();

// The memo file's name: the data file name's path and base name with
// `extension`, at most 255 characters.
core::String memoFileName(std::string_view dataFileName, std::string_view extension);

// The createMemoFile operations: make the memo file named in `info` and
// write its header, leaving it open as the table state's memo file. A file
// that cannot be made raises 20/1004 with the memo file's name and CanRetry,
// and is tried again while the answer is Retry; a write that fails or falls
// short closes the file again and raises 24/1010 with the memo file's name,
// and a Retry makes the file again from the start (makeAndWrite). True on
// success.
bool createDbtMemo(WorkArea& area, const OpenInfo& info);
bool createFptMemo(WorkArea& area, const OpenInfo& info);

// The openMemoFile operations: open the memo file named in `info` with the
// data file's open mode (21/1001 with the memo file's name and the retry
// protocol of the data file), read its first 8 bytes and take the block
// size. A file of fewer than 8 bytes raises 32/1012 with its name once and
// fails. True on success.
bool openDbtMemo(WorkArea& area, const OpenInfo& info);
bool openFptMemo(WorkArea& area, const OpenInfo& info);

}  // namespace qn::tables
