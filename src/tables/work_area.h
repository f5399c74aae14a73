// WorkArea: the place of one open (or opening) table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/table_state.h"

namespace qn::tables {

struct TableContext;
struct TableDriver;

// A work area that refers to no alias entry.
inline constexpr std::size_t kNoAlias = static_cast<std::size_t>(-1);

struct WorkArea {
  // Every member as its initializer gives it; made so, and not value
  // initialized, a new area is written once rather than cleared first.
  WorkArea() noexcept {}

  // What the area's driver works with, set by the list that makes the area
  // (not owned; it outlives every area).
  TableContext* context = nullptr;
  std::uint16_t number = 0;  // 1 or more once set; unique within the list
  // The operations of the area's driver, held in its registry entry (not
  // owned; the registry outlives every area).
  const TableDriver* driver = nullptr;
  std::size_t alias = kNoAlias;  // the index of its alias entry

  TableState table;

  // The position: the current record number, at-top and at-end, and whether
  // the record buffer holds the current record.
  std::uint32_t recordNumber = 0;
  bool atTop = false;
  bool atEnd = false;
  bool bufferValid = false;
  bool deleted = false;
};

}  // namespace qn::tables
