/*
 * Holds procedures in a vector searched linearly; put replaces in place, so each name has one
 * entry.
 */
#include "core/procedure_table.h"

namespace qn::core {

void ProcedureTable::put(const char* name, Erased fn, const std::type_info& type) {
  for (Entry& e : entries_) {
    if (std::string_view(e.name) == name) {
      e = {name, fn, &type};
      return;
    }
  }
  entries_.push_back({name, fn, &type});
}

ProcedureTable::Erased ProcedureTable::get(std::string_view name,
                                           const std::type_info& type) const {
  for (const Entry& e : entries_)
    if (std::string_view(e.name) == name) return *e.type == type ? e.fn : nullptr;
  return nullptr;
}

void ProcedureTable::clear() {
  // Swapping with an empty vector frees the storage, which the vector's own clear would keep.
  Vector<Entry>().swap(entries_);
}

}  // namespace qn::core
