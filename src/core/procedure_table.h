// The program's procedure table: functions found by name at run time.
//
// Start-up finds the test driver here, and the table driver registry finds
// each driver's table provider here under "<NAME>_GETFUNCTABLE". Entries keep
// the type of the function they hold; find() returns null for a name that is
// missing or that holds a function of another type.
#pragma once

#include <string_view>
#include <typeinfo>

#include "core/allocator.h"

namespace qn::core {

class ProcedureTable {
 public:
  // Adds (or replaces) the function `fn` under `name` (of static storage
  // duration, compared exactly).
  template <class Fn>
  void add(const char* name, Fn* fn) {
    put(name, reinterpret_cast<Erased>(fn), typeid(Fn));
  }

  // The function of type Fn under `name`, or null.
  template <class Fn>
  Fn* find(std::string_view name) const {
    return reinterpret_cast<Fn*>(get(name, typeid(Fn)));
  }

  // Removes every entry and releases the table's memory.
  void clear();

 private:
  using Erased = void (*)();
  struct Entry {
    const char* name;
    Erased fn;
    const std::type_info* type;
  };
  void put(const char* name, Erased fn, const std::type_info& type);
  Erased get(std::string_view name, const std::type_info& type) const;
  Vector<Entry> entries_;
};

}  // namespace qn::core
