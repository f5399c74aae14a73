#include "tables/dbf_driver.h"

#include <array>
#include <optional>
#include <span>

#include "errors/launcher.h"
#include "files/file_layer.h"
#include "platform/platform.h"
#include "tables/alias_registry.h"
#include "tables/driver_registry.h"
#include "tables/memo_file.h"
#include "tables/table_format.h"

namespace qn::tables {
namespace {

const TableDriver& parent() {
  return genericDriver();
}

// The records a file of `size` bytes holds after its header, rounded down.
std::uint32_t countFromSize(const TableState& table, std::uint32_t size) {
  if (size < table.headerLength || table.recordLength == 0) return 0;
  return (size - table.headerLength) / table.recordLength;
}

// The length of the open file, from a seek to its end; nothing when the seek
// fails, which must not pass for an empty file.
std::optional<std::uint32_t> fileSize(files::FileLayer& files, files::Handle handle) {
  const std::uint32_t size = files.seek(handle, 0, files::SeekEnd);
  if (files.lastError() != files::Code::kNone) return std::nullopt;
  return size;
}

// A shared table's count, taken from the length of its file: false, with
// "Corruption detected" raised, when the length cannot be had.
bool countFromFile(WorkArea& area) {
  TableState& table = area.table;
  const std::optional<std::uint32_t> size = fileSize(filesOf(area), table.dataFile);
  if (!size) {
    raiseCorruption(area, table.dataFileName);
    return false;
  }
  table.recordCount = countFromSize(table, *size);
  return true;
}

// Records the field's offset and adds its length to the record length, then
// the generic step. A record beyond 65535 bytes does not fit the format's
// 16-bit recordLength and fails.
bool addField(WorkArea& area, const FieldSpec& field) {
  TableState& table = area.table;
  if (table.recordLength + field.length > kMaxRecordLength) return false;
  // At most 65535, for the record that holds the field from here fits.
  const auto offset = static_cast<std::uint16_t>(table.recordLength);
  table.recordLength += field.length;
  return addGenericField(area, field, offset);
}

// The generic field list; while the area's addField is this driver's own,
// it is called directly, so that each field is added without a call through
// the table.
bool createFields(WorkArea& area, const core::List& structure) {
  if (area.driver->addField != addField) return parent().createFields(area, structure);
  return buildFieldList(area, structure, addField);
}

bool dbfRecCount(WorkArea& area, std::uint32_t* count) {
  TableState& table = area.table;
  const bool counted = !(table.shared && table.dataFile != files::kNoHandle) || countFromFile(area);
  *count = table.recordCount;
  return counted;
}

// Empties `text` and gives its memory back; a short text holds none, and
// costs no more than the emptying, and a text block never set none either.
void freeText(core::String& text) {
  text.clear();
  text.shrink_to_fit();
}
void freeText(TextBlock& text) {
  text.free();
}

// The generic part (the alias), then the files: the header is rewritten only
// when the rewrite-header flag is set, then each open file is flushed and
// closed. A table that was only opened or just created writes nothing.
bool close(WorkArea& area) {
  closeGeneric(area);
  TableState& table = area.table;
  if (table.dataFile != files::kNoHandle) {
    if (table.rewriteHeader) area.driver->writeHeader(area);
    filesOf(area).commit(table.dataFile);
    filesOf(area).close(table.dataFile);
    table.dataFile = files::kNoHandle;
  }
  if (table.memoFile != files::kNoHandle) {
    filesOf(area).commit(table.memoFile);
    filesOf(area).close(table.memoFile);
    table.memoFile = files::kNoHandle;
  }
  core::Vector<std::uint8_t>().swap(table.recordBuffer);
  freeText(table.dataFileName);
  freeText(table.memoFileName);
  return true;
}

// The open information of the table's memo file: `info` with the memo
// file's name, the data file's name with the driver's memo extension, which
// the table state keeps.
OpenInfo memoInfo(WorkArea& area, const OpenInfo& info) {
  TableState& table = area.table;
  std::string_view extension;
  area.driver->info(area, InfoCode::kMemoExtension, &extension);
  table.memoFileName.text() = memoFileName(table.dataFileName, extension);
  OpenInfo memo = info;
  memo.fileName = table.memoFileName;
  return memo;
}

// The descriptor block of a table being made or opened: in place for the
// usual few fields, from the allocator for more.
class DescriptorBlock {
 public:
  explicit DescriptorBlock(std::size_t fields) {
    if (fields > kInPlace) large_.resize(kDescriptorSize * fields);
    bytes_ = fields > kInPlace ? std::span<std::uint8_t>(large_)
                               : std::span<std::uint8_t>(inPlace_).first(kDescriptorSize * fields);
  }
  DescriptorBlock(const DescriptorBlock&) = delete;
  DescriptorBlock& operator=(const DescriptorBlock&) = delete;
  std::span<std::uint8_t, kDescriptorSize> descriptor(std::size_t i) const {
    return bytes_.subspan(kDescriptorSize * i).first<kDescriptorSize>();
  }
  std::span<std::uint8_t> bytes() const { return bytes_; }
  // Gives back the memory of a large block; an in-place one has none.
  void drop() {
    bytes_ = {};
    if (large_.capacity() != 0) core::Vector<std::uint8_t>().swap(large_);
  }

 private:
  static constexpr std::size_t kInPlace = 16;
  std::array<std::uint8_t, kDescriptorSize * kInPlace> inPlace_;
  core::Vector<std::uint8_t> large_;
  std::span<std::uint8_t> bytes_;
};

// Writes a new, empty table: the descriptors are built in one block, the
// file is made (retried while the hook answers Retry), then the header, the
// block and the closing bytes go out in three writes. A write that fails or
// falls short closes the file, which keeps what was written, and raises a
// write error; a Retry makes the file again from the start.
bool create(WorkArea& area, const OpenInfo& info) {
  TableState& table = area.table;
  // The name is added to a cleared one, which for a name that fits in place
  // costs a copy and no more.
  table.dataFileName.clear();
  table.dataFileName.append(info.fileName);

  const std::size_t n = table.fields.size();
  DescriptorBlock block(n);
  std::uint32_t recordLength = 1;
  bool memo = false;
  std::uint8_t* descriptor = block.bytes().data();
  for (const Field& f : table.fields) {
    encodeNewDescriptor(f.name.head().first<kStoredNameLength>(), f.type, f.length, f.decimals,
                        std::span<std::uint8_t, kDescriptorSize>(descriptor, kDescriptorSize));
    descriptor += kDescriptorSize;
    recordLength += f.length;
    memo |= f.type == 'M';
  }

  auto write = [&] {
    table.shared = info.shared;
    table.recordCount = 0;
    table.headerLength = static_cast<std::uint16_t>(kHeaderSize + kDescriptorSize * n + 2);
    table.recordLength = recordLength;
    table.hasMemo = memo;
    if (!area.driver->writeHeader(area)) return false;
    const auto blockSize = static_cast<std::uint16_t>(block.bytes().size());
    if (blockSize > 0 &&
        filesOf(area).write(table.dataFile, block.bytes().data(), blockSize) != blockSize)
      return false;
    return filesOf(area).write(table.dataFile, kNewTableTail.data(), kNewTableTail.size()) ==
           kNewTableTail.size();
  };
  if (!createAndWrite(area, table.dataFile, table.dataFileName, write)) return false;
  block.drop();
  return !memo || area.driver->createMemoFile(area, memoInfo(area, info));
}

bool info(WorkArea&, InfoCode code, std::string_view* answer) {
  switch (code) {
    case InfoCode::kTableExtension:
      *answer = ".dbf";
      return true;
    case InfoCode::kMemoExtension:
      *answer = ".dbt";
      return true;
  }
  return false;
}

// The open's steps, each of which raises its own error and fails; a failed
// step leaves the area as it stands, files open and alias bound.

// Binds the alias to the area; an alias that another area holds raises
// 18/1011 with the alias as Operation.
bool bindAlias(WorkArea& area, const OpenInfo& info) {
  AliasRegistry& aliases = area.context->aliases;
  area.alias = aliases.lookUp(info.alias);
  if (aliases.entry(area.alias).area != 0) {
    core::String operation = core::toString(info.alias);
    errors::raiseDbCmdError(area.context->errors, Codes::kAliasInUse, Codes::kSubAlias, nullptr,
                            operation.c_str());
    return false;
  }
  aliases.entry(area.alias).area = info.area;
  return true;
}

// Opens the data file in the mode `info` asks for, retried while the hook
// answers Retry.
bool openDataFile(WorkArea& area, const OpenInfo& info) {
  TableState& table = area.table;
  table.shared = info.shared;
  table.readOnly = info.readOnly;
  return openRetrying(area, table.dataFile, table.dataFileName, openMode(info));
}

// Reads the descriptors after the header and makes a field of each. The
// file is untrusted: the header gives at most (65535 - 32) / 32 = 2046
// descriptors, each one is checked before it becomes a field, and the record
// length is rebuilt from the descriptors (a record beyond 65535 bytes is
// refused), so nothing read is trusted to size memory or index a buffer.
bool readFields(WorkArea& area) {
  TableState& table = area.table;
  const TableDriver& driver = *area.driver;
  const std::uint32_t n =
      table.headerLength >= kHeaderSize ? (table.headerLength - kHeaderSize) / kDescriptorSize : 0;
  if (!setFieldExtentOf(area, n)) return false;
  DescriptorBlock block(n);
  const auto size = static_cast<std::uint16_t>(block.bytes().size());
  auto readDescriptors = [&] {
    return seekFromStart(filesOf(area), table.dataFile, kHeaderSize) &&
           filesOf(area).read(table.dataFile, block.bytes().data(), size) == size;
  };
  if (n > 0 && !retryFileStep(area, readDescriptors, Codes::kCorruption, Codes::kSubCorruption,
                              table.dataFileName, kOpenFlags)) {
    return false;
  }
  table.recordLength = 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::optional<FieldSpec> field = fieldFromDescriptor(block.descriptor(i));
    if (!field || !driver.addField(area, *field)) {
      raiseCorruption(area, table.dataFileName);
      return false;
    }
  }
  return true;
}

}  // namespace

bool openDbfThen(WorkArea& area, const OpenInfo& info, bool (*then)(WorkArea&)) {
  TableState& table = area.table;
  const TableDriver& driver = *area.driver;
  // Added to a cleared name, as create does: for a name that fits in place
  // a copy and no more.
  table.dataFileName.clear();
  table.dataFileName.append(info.fileName);
  if (!bindAlias(area, info) || !openDataFile(area, info) || !driver.readHeader(area)) return false;
  if (table.hasMemo && !driver.openMemoFile(area, memoInfo(area, info))) return false;
  if (!readFields(area)) return false;
  table.recordBuffer.assign(table.recordLength, kRecordInUse);
  area.bufferValid = false;
  if (!driver.goTop(area)) return false;
  return then == nullptr || then(area);
}

bool openDbf(WorkArea& area, const OpenInfo& info) {
  return openDbfThen(area, info, nullptr);
}

namespace {

bool sysName(WorkArea&, std::string_view* name) {
  *name = "DBF";
  return true;
}

// Goes to record 1. When a shared table holds no record by its header, the
// count is taken from the file size first (a size that cannot be had raises
// "Corruption detected" and fails). Without a record 1 the area stands
// on the phantom record after the last one: at the top and at the end at
// once, its buffer all blanks.
bool goTop(WorkArea& area) {
  TableState& table = area.table;
  if (table.shared && table.recordCount < 1 && table.dataFile != files::kNoHandle &&
      !countFromFile(area))
    return false;
  area.atTop = true;
  area.deleted = false;
  if (table.recordCount >= 1) {
    area.recordNumber = 1;
    area.atEnd = false;
    area.bufferValid = false;
  } else {
    area.recordNumber = table.recordCount + 1;
    area.atEnd = true;
    table.recordBuffer.assign(table.recordLength, kRecordInUse);
    area.bufferValid = true;
  }
  return true;
}

}  // namespace

bool readHeaderAccepting(WorkArea& area, std::uint8_t memoVersion) {
  TableState& table = area.table;
  std::array<std::uint8_t, kHeaderSize> bytes{};
  auto read = [&] {
    if (!seekFromStart(filesOf(area), table.dataFile, 0)) return false;
    if (filesOf(area).read(table.dataFile, bytes.data(), kHeaderSize) != kHeaderSize) return false;
    return bytes[0] == kVersionPlain || bytes[0] == memoVersion;
  };
  if (!retryFileStep(area, read, Codes::kCorruption, Codes::kSubCorruption, table.dataFileName,
                     kOpenFlags))
    return false;
  TableHeader header = decodeHeader(bytes);
  table.lastUpdate = {static_cast<std::uint16_t>(1900 + header.year), header.month, header.day};
  table.recordCount = header.recordCount;
  table.headerLength = header.headerLength;
  table.hasMemo = header.version == memoVersion;
  table.tableFlags = header.tableFlags;
  return true;
}

bool writeHeaderWith(WorkArea& area, std::uint8_t memoVersion) {
  TableState& table = area.table;
  TableHeader header;
  header.version = table.hasMemo ? memoVersion : kVersionPlain;
  platform::LocalTime now = area.context->platform.localTime();
  header.year = static_cast<std::uint8_t>(((now.year - 1900) % 256 + 256) % 256);
  header.month = static_cast<std::uint8_t>(now.month);
  header.day = static_cast<std::uint8_t>(now.day);
  header.tableFlags = table.tableFlags;
  std::uint32_t count = table.recordCount;
  // The count through the driver's recCount; this driver's own, the usual
  // one, is called directly.
  const auto countOf = area.driver->recCount;
  if (!(countOf == dbfRecCount ? dbfRecCount(area, &count) : countOf(area, &count))) return false;
  header.recordCount = count;
  header.headerLength = table.headerLength;
  header.recordLength = static_cast<std::uint16_t>(table.recordLength);
  std::array<std::uint8_t, kHeaderSize> bytes = encodeHeader(header);
  // A header that did not reach its place is reported, so that a table
  // whose first bytes are missing or misplaced is never taken as made.
  if (!seekFromStart(filesOf(area), table.dataFile, 0)) return false;
  if (filesOf(area).write(table.dataFile, bytes.data(), kHeaderSize) != kHeaderSize) return false;
  table.rewriteHeader = false;
  return true;
}

bool DBF_GETFUNCTABLE(const DriverRegistry&, DriverEntry& entry) {
  TableDriver& ops = entry.ops;
  ops = parent();
  ops.addField = addField;
  ops.createFields = createFields;
  ops.recCount = dbfRecCount;
  ops.close = close;
  ops.create = create;
  ops.info = info;
  ops.open = openDbf;
  ops.sysName = sysName;
  ops.createMemoFile = createDbtMemo;
  ops.openMemoFile = openDbtMemo;
  ops.readHeader = readHeaderOf<kVersionDbfMemo>;
  ops.writeHeader = writeHeaderOf<kVersionDbfMemo>;
  ops.goTop = goTop;
  return true;
}

}  // namespace qn::tables
