// DriverRegistry: the table drivers of the run, in the order they were
// registered, and the default driver name.
//
// A driver's position in the list, counting from 0, is its driver number.
// Registration finds the driver's table provider among the program's
// procedures under "<NAME>_GETFUNCTABLE"; the provider fills the new entry's
// operation table. An entry stays where it was made until the registry is
// cleared, so that a work area holds its driver's operations and a derived
// driver its parent's. One registry per run: filled at start-up, released
// at shutdown, after the work areas.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "core/procedure_table.h"
#include "core/value.h"
#include "tables/names.h"
#include "tables/table_driver.h"

namespace qn::tables {

struct DriverEntry;
class DriverRegistry;

// A driver's table provider: fills the new entry's operations, which may start
// from those of the drivers in `registry`, and reports success.
using TableProvider = bool(const DriverRegistry& registry, DriverEntry& entry);

// Driver kinds.
inline constexpr std::uint16_t kFullDriver = 1;
inline constexpr std::uint16_t kTransferDriver = 2;

struct DriverEntry {
  core::String name;  // upper case, at most 32 characters
  std::uint16_t kind = 0;
  TableDriver ops{};
  // The table whose operations this driver's own ones call (ops.parent
  // points here): for DBFCDX the DBF table as it was registered when DBFCDX
  // was; unused by the others.
  TableDriver parent{};
};

class DriverRegistry {
 public:
  enum class Registration { kAdded, kAlreadyThere, kEmptyName, kFailed };

  // No driver and no default name; the providers are found in `procedures`,
  // which must outlive the registry.
  explicit DriverRegistry(const core::ProcedureTable& procedures) : procedures_(procedures) {}
  DriverRegistry(const DriverRegistry&) = delete;
  DriverRegistry& operator=(const DriverRegistry&) = delete;

  // Registers the driver `name` (used upper-cased, first 32 characters) of
  // `kind`. An empty name or one already registered changes nothing. A
  // missing provider, or one that reports failure, gives kFailed and adds
  // nothing.
  Registration add(std::string_view name, std::uint16_t kind);

  // The number of the driver registered under exactly `name`, or nothing.
  std::optional<std::uint16_t> find(std::string_view name) const;
  // The entry of that driver, or null. The driver found last is asked
  // first, beside the caller: every command names the same one, the
  // default.
  [[gnu::always_inline]] const DriverEntry* findEntry(std::string_view name) const {
    if (lastFound_ != nullptr && sameName(lastFound_->name, name)) return lastFound_;
    return findInList(name);
  }

  std::size_t size() const { return entries_.size(); }
  // Entry `number`, which must be below size().
  DriverEntry& entry(std::uint16_t number) { return *std::next(entries_.begin(), number); }
  const DriverEntry& entry(std::uint16_t number) const {
    return *std::next(entries_.begin(), number);
  }

  // The default driver name: empty until set.
  std::string_view defaultName() const { return defaultName_; }
  // Stores `name` upper-cased and cut to 32 characters; an empty name
  // changes nothing.
  void setDefaultName(std::string_view name);

  // Forgets every driver and the default name, releasing their memory.
  void clear();

 private:
  // findEntry's search of the list, which makes the entry it finds the one
  // found last.
  const DriverEntry* findInList(std::string_view name) const;

  const core::ProcedureTable& procedures_;
  using Entries = std::list<DriverEntry, core::CountingAllocator<DriverEntry>>;
  Entries entries_;
  core::String defaultName_;
  // The entry that find found last and its number; null for none. Entries
  // stay where they are until clear, which forgets it.
  mutable const DriverEntry* lastFound_ = nullptr;
  mutable std::uint16_t lastNumber_ = 0;
};

// The driver name a command uses: its driver-name argument upper-cased and
// cut to 32 characters when it is a text of length 1 or more, else the
// default driver name of `registry`. An upper-cased argument is written
// into `buffer`, the default name is read where the registry keeps it: the
// result lasts while `buffer` does and the default name stays.
using DriverNameBuffer = std::array<char, kDriverNameLength>;
std::string_view commandDriverName(const DriverRegistry& registry, const core::Value& argument,
                                   DriverNameBuffer& buffer);

}  // namespace qn::tables
