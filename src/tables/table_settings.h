// The settings the table commands read. They have fixed defaults, which
// start-up and shutdown restore; the program never changes them.
#pragma once

#include <cstdint>

namespace qn::tables {

struct TableSettings {
  // On: DBUSEAREA opens exclusive unless told otherwise, and DBCREATE's
  // keep-open forms open exclusive. Off: they open shared.
  bool exclusive = true;
  // 2 makes every DBFCDX open exclusive, whatever was asked.
  std::int32_t autoShare = 0;
};

}  // namespace qn::tables
