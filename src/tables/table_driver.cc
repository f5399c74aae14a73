#include "tables/table_driver.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "tables/alias_registry.h"
#include "tables/names.h"

namespace qn::tables {
namespace {

// The field list, each field added through the driver's addField.
bool createFields(WorkArea& area, const core::List& structure) {
  return buildFieldList(area, structure, [](WorkArea& to, const FieldSpec& field) {
    return to.driver->addField(to, field);
  });
}

// A fresh table state in place: its memory goes back, and no temporary
// state is made to move from. Made by its members' own initializers only,
// without the clearing of the whole state first that construct_at's
// value-initialization adds.
void resetTable(WorkArea& area) {
  std::destroy_at(&area.table);
  ::new (static_cast<void*>(&area.table)) TableState;
}

// The area is new, made afresh by its list (or by a reopen) just before:
// its table state holds nothing yet, so only what a new table starts with
// is set, with no state destroyed and built again.
bool newArea(WorkArea& area) {
  area.table.recordLength = 1;
  area.recordNumber = 0;
  area.atTop = area.atEnd = area.bufferValid = area.deleted = false;
  return true;
}

bool release(WorkArea& area) {
  resetTable(area);
  return true;
}

// The driver's name, or "???DRIVER" for a driver without one. Apart, so
// that the place sysName writes to is not error's own: error then ends by
// handing over to the launcher, with no frame of its own left while the
// record is launched.
[[gnu::noinline]] std::string_view sysNameOf(WorkArea& area) {
  std::string_view name;
  if (!area.driver->sysName(area, &name)) name = "???DRIVER";
  return name;
}

errors::ErrorAction error(WorkArea& area, errors::Error& record) {
  const std::string_view name = sysNameOf(area);
  record.Severity = errors::kSeverityError;
  record.SubSystem = core::toString(name);
  return errors::errorLaunch(area.context->errors, record);
}

// A transfer driver cannot make or open a table: the caller is told so
// through the hook rather than left with a silent failure.
bool notSupported(WorkArea& area, const OpenInfo& info) {
  errors::Error record = fileError(Codes::kNotSupported, Codes::kSubNotSupported, info.fileName,
                                   errors::ErrorFlags::CanDefault);
  area.driver->error(area, record);
  return false;
}

bool recCount(WorkArea&, std::uint32_t*) {
  return false;
}
bool info(WorkArea&, InfoCode, std::string_view*) {
  return false;
}
bool sysName(WorkArea&, std::string_view*) {
  return false;
}
bool fileStep(WorkArea&, const OpenInfo&) {
  return false;
}
bool noStep(WorkArea&) {
  return false;
}

constexpr TableDriver kGeneric = {
    .addField = addGenericField,
    .createFields = createFields,
    .setFieldExtent = setGenericFieldExtent,
    .recCount = recCount,
    .close = closeGeneric,
    .create = notSupported,
    .info = info,
    .newArea = newArea,
    .open = notSupported,
    .release = release,
    .sysName = sysName,
    .error = error,
    .createMemoFile = fileStep,
    .openMemoFile = fileStep,
    .readHeader = noStep,
    .writeHeader = noStep,
    .goTop = noStep,
};

}  // namespace

const TableDriver& genericDriver() {
  return kGeneric;
}

bool addLongNamedField(WorkArea& area, std::string_view name, char type, std::uint16_t length,
                       std::uint16_t decimals, std::uint16_t offset) {
  TableState& table = area.table;
  table.longFieldNames.keep(table.fields.size(), name);
  table.fields.emplace_back(name, type, length, decimals, offset);
  return true;
}

errors::Error fileError(std::uint16_t genCode, std::uint16_t subCode, std::string_view fileName,
                        std::uint32_t flags) {
  errors::Error record = errors::ERRORNEW();
  record.GenCode = genCode;
  record.SubCode = subCode;
  record.Description = core::toString(errors::errorDescription(genCode));
  record.FileName = core::toString(fileName);
  record.setFlags(flags);
  return record;
}

namespace {

files::Handle diskFileOnly(files::FileLayer& layer, files::Handle handle) {
  if (handle == files::kNoHandle || layer.isDiskFile(handle)) return handle;
  layer.close(handle);
  layer.setLastError(files::Code::kAccess);
  return files::kNoHandle;
}

}  // namespace

files::Handle openTableFile(files::FileLayer& files, std::string_view fileName,
                            std::uint16_t mode) {
  return diskFileOnly(files, files.open(fileName, mode));
}

files::Handle createTableFile(files::FileLayer& files, std::string_view fileName) {
  return diskFileOnly(files, files.create(fileName, files::AttrNormal));
}

bool openRetrying(WorkArea& area, files::Handle& handle, std::string_view fileName,
                  std::uint16_t mode) {
  auto open = [&] {
    handle = openTableFile(area.context->files, fileName, mode);
    return handle != files::kNoHandle;
  };
  return retryFileStep(area, open, Codes::kOpenError, Codes::kSubOpen, fileName, kOpenFlags);
}

bool seekFromStart(files::FileLayer& layer, files::Handle handle, std::uint32_t offset) {
  if (offset > static_cast<std::uint32_t>(INT32_MAX)) return false;
  const std::uint32_t reached =
      layer.seek(handle, static_cast<std::int32_t>(offset), files::SeekStart);
  return layer.lastError() == files::Code::kNone && reached == offset;
}

void raiseCorruption(WorkArea& area, std::string_view fileName) {
  errors::Error record = fileError(Codes::kCorruption, Codes::kSubCorruption, fileName, kOpenFlags);
  area.driver->error(area, record);
}

}  // namespace qn::tables
