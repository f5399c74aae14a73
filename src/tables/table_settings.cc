/*
 * Keeps one shared settings object, built on first use and reset in place.
 */
#include "tables/table_settings.h"

namespace qn::tables {

TableSettings& tableSettings() {
  static TableSettings settings;
  return settings;
}

void resetSettings() {
  tableSettings() = TableSettings();
}

}  // namespace qn::tables
