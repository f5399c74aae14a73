#include "tables/dbfcdx_driver.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "files/file_layer.h"
#include "tables/dbf_driver.h"
#include "tables/driver_registry.h"
#include "tables/memo_file.h"
#include "tables/table_driver.h"
#include "tables/table_format.h"
#include "tables/table_settings.h"

namespace qn::tables {
namespace {

// The DBF table as it was registered when DBFCDX was: the parent whose
// operations the replaced ones call, kept in DBFCDX's registry entry.
const TableDriver& parentOf(const WorkArea& area) {
  return *area.driver->parent;
}

// The stamp written into a new memo file's header on its first open.
constexpr std::string_view kMemoStamp{"Quillon\0", 8};
constexpr std::size_t kMemoStampOffset = 8;

bool info(WorkArea& area, InfoCode code, std::string_view* answer) {
  if (code == InfoCode::kMemoExtension) {
    *answer = ".fpt";
    return true;
  }
  return parentOf(area).info(area, code, answer);
}

// The step after the DBF open: the memo file's header is stamped on its
// first open. A read-only open writes nothing; its memo file is stamped by
// the first open that may write.
bool stampMemo(WorkArea& area) {
  TableState& table = area.table;
  if (!table.hasMemo) return true;
  MemoHeader header{};
  if (!seekFromStart(filesOf(area), table.memoFile, 0) ||
      filesOf(area).read(table.memoFile, header.data(), kMemoHeaderSize) != kMemoHeaderSize) {
    raiseCorruption(area, table.memoFileName);
    return false;
  }
  if (header[kMemoStampOffset] != 0 || table.readOnly) return true;
  std::copy(kMemoStamp.begin(), kMemoStamp.end(), header.begin() + kMemoStampOffset);
  // A stamp that does not reach the file is a write error, as in the
  // creation of the memo file, and each Retry writes it again. The file is
  // open already, so there is nothing to make and nothing to discard.
  auto present = [] { return true; };
  auto write = [&] {
    return seekFromStart(filesOf(area), table.memoFile, 0) &&
           filesOf(area).write(table.memoFile, header.data(), kMemoHeaderSize) == kMemoHeaderSize;
  };
  auto keep = [] {};
  return makeAndWrite(area, table.memoFileName, present, write, keep);
}

// The parent's open, then the stamp. While the parent's open is DBF's own,
// as registered, the stamp is handed to it as its last step: this open then
// ends by handing over to it, and the open is one frame rather than two.
bool openThenStamp(WorkArea& area, const OpenInfo& info) {
  const auto parentOpen = parentOf(area).open;
  if (parentOpen == openDbf) return openDbfThen(area, info, stampMemo);
  return parentOpen(area, info) && stampMemo(area);
}

// The DBF open, with the auto-share setting 2 making every open exclusive,
// then the memo file's header is stamped on its first open. No index file
// is opened, whatever the table flags say. A failed step leaves the area to
// the command that made it, as the DBF open does.
bool open(WorkArea& area, const OpenInfo& info) {
  if (area.context->settings.autoShare == 2 && info.shared) {
    OpenInfo own = info;
    own.shared = false;
    return openThenStamp(area, own);
  }
  return openThenStamp(area, info);
}

bool sysName(WorkArea&, std::string_view* name) {
  *name = "DBFCDX";
  return true;
}

}  // namespace

bool DBFCDX_GETFUNCTABLE(const DriverRegistry& registry, DriverEntry& entry) {
  std::optional<std::uint16_t> dbf = registry.find("DBF");
  if (!dbf) return false;
  entry.parent = registry.entry(*dbf).ops;
  TableDriver& ops = entry.ops;
  ops = entry.parent;
  ops.parent = &entry.parent;
  ops.info = info;
  ops.open = open;
  ops.sysName = sysName;
  ops.createMemoFile = createFptMemo;
  ops.openMemoFile = openFptMemo;
  ops.readHeader = readHeaderOf<kVersionCdxMemo>;
  ops.writeHeader = writeHeaderOf<kVersionCdxMemo>;
  return true;
}

}  // namespace qn::tables
