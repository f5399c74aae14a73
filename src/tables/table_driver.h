// TableDriver: the behaviour behind a work area, as a table of operations.
//
// Drivers are built by inheritance: a derived driver's table starts as a copy
// of its parent's and replaces some entries; a replaced operation may call
// the parent's version through a copy of the parent's table that the derived
// driver keeps (parent). The generic base (genericDriver) gives the default of every
// operation; DBF is derived from it and DBFCDX from DBF.
//
// Every operation reports success (true) or failure (false), except error,
// which answers with the launcher's ErrorAction. An operation is handed only
// the work area; the area holds its driver's operations (WorkArea::driver),
// and what else it works with is the area's context.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/value.h"
#include "errors/error.h"
#include "files/file_layer.h"
#include "platform/ascii.h"
#include "tables/alias_registry.h"
#include "tables/field_rules.h"
#include "tables/open_info.h"
#include "tables/table_context.h"
#include "tables/work_area.h"

namespace qn::tables {

// What info answers.
enum class InfoCode {
  kTableExtension,  // ".dbf"
  kMemoExtension,   // ".dbt" or ".fpt"
};

struct TableDriver {
  // Appends one field to the work area's field list.
  bool (*addField)(WorkArea& area, const FieldSpec& field);
  // Builds the field list from a checked structure (a list of lists of name
  // text, type text, length number, decimals number).
  bool (*createFields)(WorkArea& area, const core::List& structure);
  // Makes room for `count` fields; fails beyond the format's 2046.
  bool (*setFieldExtent)(WorkArea& area, std::uint32_t count);
  // The record count, recomputed from the file size for a shared table.
  bool (*recCount)(WorkArea& area, std::uint32_t* count);
  // Closes the table: unbinds the alias, flushes and closes its files.
  bool (*close)(WorkArea& area);
  // Writes a new table file and leaves it open.
  bool (*create)(WorkArea& area, const OpenInfo& info);
  // An answer of the driver; the text has static storage duration.
  bool (*info)(WorkArea& area, InfoCode code, std::string_view* answer);
  // Prepares the table state of a new work area, one just made afresh.
  bool (*newArea)(WorkArea& area);
  // Opens an existing table file. A failed open leaves in the area what it
  // opened and bound; the caller closes and releases the area.
  bool (*open)(WorkArea& area, const OpenInfo& info);
  // Frees the field list and the table state.
  bool (*release)(WorkArea& area);
  // The driver's name; the text has static storage duration.
  bool (*sysName)(WorkArea& area, std::string_view* name);
  // Stamps severity and subsystem on the record and launches it.
  errors::ErrorAction (*error)(WorkArea& area, errors::Error& error);
  // Makes the memo file named in `info` and leaves it open.
  bool (*createMemoFile)(WorkArea& area, const OpenInfo& info);
  // Opens the memo file named in `info`.
  bool (*openMemoFile)(WorkArea& area, const OpenInfo& info);
  // Reads the TableHeader of the open data file into the table state.
  bool (*readHeader)(WorkArea& area);
  // Writes the TableHeader from the table state at offset 0.
  bool (*writeHeader)(WorkArea& area);
  // Goes to the first record.
  bool (*goTop)(WorkArea& area);

  // The operations that a derived driver's own ones call: for DBFCDX its
  // copy of the DBF table; null for the others.
  const TableDriver* parent = nullptr;
};

// The generic base table. Its create and open raise "Operation not
// supported" (30) through error and fail; its readHeader, writeHeader,
// recCount, goTop, info, createMemoFile, openMemoFile and sysName fail
// without raising; the others do the generic work described beside each
// entry above.
const TableDriver& genericDriver();

// The rest of addGenericField for a trimmed name longer than a field's head,
// which the table state keeps whole beside its fields. Apart, so that the
// usual short name pays nothing for it; takes the field's parts one by one,
// so that a caller's field needs no place in memory.
bool addLongNamedField(WorkArea& area, std::string_view name, char type, std::uint16_t length,
                       std::uint16_t decimals, std::uint16_t offset);

// The generic base's addField, which a derived driver's addField calls as
// its parent's: trims the name, upper-cases it and cuts it to 63
// characters, and appends the field, at `offset` in the record when the
// derived driver keeps one; a name of blanks only fails.
inline bool addGenericField(WorkArea& area, const FieldSpec& field, std::uint16_t offset) {
  const std::string_view name =
      platform::hasNoBlankEnds(field.name) ? field.name : platform::trimBlanks(field.name);
  if (name.empty()) return false;
  if (name.size() > FieldName::kHeadSize) [[unlikely]]
    return addLongNamedField(area, name, field.type, field.length, field.decimals, offset);
  area.table.fields.emplace_back(name, field.type, field.length, field.decimals, offset);
  return true;
}
inline bool addGenericField(WorkArea& area, const FieldSpec& field) {
  return addGenericField(area, field, 0);
}

// The generic base's close, which a derived driver's close calls as its
// parent's: unbinds the alias (the runtime keeps no filter, relation or
// locate condition to clear), but only while its entry is bound to this
// area: an area that was refused an alias another area holds must leave
// that area's binding alone.
inline bool closeGeneric(WorkArea& area) {
  if (area.alias != kNoAlias) {
    AliasEntry& entry = area.context->aliases.entry(area.alias);
    if (entry.area == area.number) entry.area = 0;
  }
  return true;
}

// The generic base's setFieldExtent.
inline bool setGenericFieldExtent(WorkArea& area, std::uint32_t count) {
  if (count > kMaxFields) return false;
  area.table.fields.clear();
  area.table.fields.reserve(count);
  return true;
}

// The driver's setFieldExtent; the generic one, which no registered driver
// replaces, is called directly.
inline bool setFieldExtentOf(WorkArea& area, std::uint32_t count) {
  const auto extent = area.driver->setFieldExtent;
  return extent == setGenericFieldExtent ? setGenericFieldExtent(area, count) : extent(area, count);
}

// Builds the work area's field list from a checked structure: makes room
// for its fields with the driver's setFieldExtent, turns each definition
// into a stored field by its type letter and hands it to `add` (the
// driver's addField, or a direct call of it). The first definition that
// breaks a rule fails the whole operation; the fields added before it stay.
template <class AddField>
bool buildFieldList(WorkArea& area, const core::List& structure, AddField&& add) {
  if (structure.size() > kMaxFields) return false;
  if (!setFieldExtentOf(area, static_cast<std::uint32_t>(structure.size()))) return false;
  for (const core::Value& definition : structure) {
    if (!definition.isList()) return false;
    const core::List& items = definition.asList();
    if (items.size() < 4) return false;
    FieldSpec field;
    if (!fieldFromDefinition(items, field) || !add(area, field)) return false;
  }
  return true;
}

// The file layer of the work area's context.
inline files::FileLayer& filesOf(const WorkArea& area) {
  return area.context->files;
}

// The Can flags of the records of a failed open and of a table found
// damaged: the hook may answer Retry or Default.
inline constexpr std::uint32_t kOpenFlags =
    errors::ErrorFlags::CanRetry | errors::ErrorFlags::CanDefault;

// The record a driver raises for a failed step on a file: `genCode` with its
// description, `subCode`, the file's name and the Can flags.
errors::Error fileError(std::uint16_t genCode, std::uint16_t subCode, std::string_view fileName,
                        std::uint32_t flags);

// Runs `step` (which returns true on success) and, while it fails, raises
// one record made at the first failure through the driver's error and runs
// the step again for each Retry answer. The record is released when the loop
// ends. True when the step succeeded.
template <class Step>
bool retryFailedStep(WorkArea& area, Step& step, std::uint16_t genCode, std::uint16_t subCode,
                     std::string_view fileName, std::uint32_t flags);
template <class Step>
bool retryFileStep(WorkArea& area, Step&& step, std::uint16_t genCode, std::uint16_t subCode,
                   std::string_view fileName, std::uint32_t flags) {
  if (step()) return true;
  return retryFailedStep(area, step, genCode, subCode, fileName, flags);
}

// The rest of retryFileStep after the step has failed once. Apart, so that
// a step that succeeds at once pays nothing for a record it never needs.
template <class Step>
bool retryFailedStep(WorkArea& area, Step& step, std::uint16_t genCode, std::uint16_t subCode,
                     std::string_view fileName, std::uint32_t flags) {
  errors::Error error = fileError(genCode, subCode, fileName, flags);
  while (area.driver->error(area, error) == errors::ErrorAction::Retry) {
    if (step()) return true;
  }
  return false;
}

// Makes a new file and writes it. `make` makes the file (raising its own
// create error; false when it could not be made), `write` writes it (false
// when a write failed or fell short) and `discard` closes it after a failed
// write, so that it keeps what was written. A failed write raises one record
// made at its first failure, 24/1010 ("Write error") with `fileName`, the
// file layer's code of the latest failure as OsCode and CanRetry, through
// the driver's error; each Retry makes the file again from the start. The
// record is released when the loop ends. True when the file was made and
// written.
template <class Make, class Write, class Discard>
bool makeAndWrite(WorkArea& area, std::string_view fileName, Make&& make, Write&& write,
                  Discard&& discard);

// Opens an existing table file (data or memo) in `mode`, or makes a new one,
// through the file layer `files`. Only a disk file holds a table: anything
// else the layer takes (a device or a pipe, which may never end or may wait)
// is closed again, and the result is kNoHandle with code 5, as for a file
// the system refuses.
files::Handle openTableFile(files::FileLayer& files, std::string_view fileName, std::uint16_t mode);
files::Handle createTableFile(files::FileLayer& files, std::string_view fileName);

// Opens the existing table file `fileName` (data or memo) in `mode` into
// `handle`, retried while the hook answers Retry to the one record made at
// the first failure: 21/1001 ("Open error") with CanRetry and CanDefault.
// True when it is open.
bool openRetrying(WorkArea& area, files::Handle& handle, std::string_view fileName,
                  std::uint16_t mode);

// Makes the new table file `fileName` (data or memo) into `handle` and
// writes it with `write`, as makeAndWrite does: the create is retried while
// the hook answers Retry to 20/1004 ("Create error") with CanRetry, and
// after a failed write the file is closed (it keeps what was written) and
// `handle` forgotten. True when the file was made and written.
template <class Write>
bool createAndWrite(WorkArea& area, files::Handle& handle, std::string_view fileName,
                    Write&& write);

// Moves the position of the file `handle` open in `layer` to `offset` from
// its start. False when the file layer reports a failure or the file stands
// elsewhere, so that a read or write after it never works at the wrong
// place.
bool seekFromStart(files::FileLayer& layer, files::Handle handle, std::uint32_t offset);

// Raises 32/1012 ("Corruption detected") for `fileName` once, with CanRetry
// and CanDefault, whatever the answer: for damage that reading again cannot
// mend.
void raiseCorruption(WorkArea& area, std::string_view fileName);

// General and subcodes the drivers and the table commands raise.
namespace Codes {
inline constexpr std::uint16_t kArgumentError = 1;
inline constexpr std::uint16_t kAliasInUse = 18;
inline constexpr std::uint16_t kCreateError = 20;
inline constexpr std::uint16_t kOpenError = 21;
inline constexpr std::uint16_t kWriteError = 24;
inline constexpr std::uint16_t kNotSupported = 30;
inline constexpr std::uint16_t kCorruption = 32;
inline constexpr std::uint16_t kSubOpen = 1001;
inline constexpr std::uint16_t kSubCreate = 1004;
inline constexpr std::uint16_t kSubWrite = 1010;
inline constexpr std::uint16_t kSubCorruption = 1012;
inline constexpr std::uint16_t kSubNotSupported = 1000;
// DBUSEAREA's missing file name, DBCREATE's bad file name or structure.
inline constexpr std::uint16_t kSubUseAreaArgument = 1005;
inline constexpr std::uint16_t kSubCreateArgument = 1014;
// A refused or bound alias.
inline constexpr std::uint16_t kSubAlias = 1011;
// No registered driver of the name a command or setting gives; for DBCREATE
// also a structure the driver refuses or a file it could not make.
inline constexpr std::uint16_t kSubDriverFailed = 1015;
}  // namespace Codes

// The rest of makeAndWrite after a write has failed: the file is discarded,
// the record made and raised, and each Retry makes and writes the file
// again. Apart, so that a file made and written at the first attempt pays
// nothing for a record it never needs.
template <class Make, class Write, class Discard>
bool retryFailedWrite(WorkArea& area, std::string_view fileName, Make& make, Write& write,
                      Discard& discard) {
  std::uint16_t code = area.context->files.lastError();
  discard();
  errors::Error error =
      fileError(Codes::kWriteError, Codes::kSubWrite, fileName, errors::ErrorFlags::CanRetry);
  for (;;) {
    error.OsCode = code;
    if (area.driver->error(area, error) != errors::ErrorAction::Retry) return false;
    if (!make()) return false;
    if (write()) return true;
    code = area.context->files.lastError();
    discard();
  }
}

template <class Make, class Write, class Discard>
bool makeAndWrite(WorkArea& area, std::string_view fileName, Make&& make, Write&& write,
                  Discard&& discard) {
  if (!make()) return false;
  if (write()) return true;
  return retryFailedWrite(area, fileName, make, write, discard);
}

template <class Write>
bool createAndWrite(WorkArea& area, files::Handle& handle, std::string_view fileName,
                    Write&& write) {
  files::FileLayer& files = area.context->files;
  auto makeFile = [&] {
    handle = createTableFile(files, fileName);
    return handle != files::kNoHandle;
  };
  auto make = [&] {
    return retryFileStep(area, makeFile, Codes::kCreateError, Codes::kSubCreate, fileName,
                         errors::ErrorFlags::CanRetry);
  };
  auto discard = [&] {
    files.close(handle);
    handle = files::kNoHandle;
  };
  return makeAndWrite(area, fileName, make, std::forward<Write>(write), discard);
}

}  // namespace qn::tables
