// The one step that every system platform's messageBox takes: the box is
// recorded on the box log first, then answered as the box mode says.
#pragma once

#include <cstdint>
#include <string>

#include "platform/boxes/box_log_line.h"
#include "platform/boxes/box_mode.h"

namespace qn::platform {

// Records the box, when `recording` (a box log is open), by handing its log
// line (box_log_line.h; a null text or title counts as empty) to `record`,
// which writes it and loses what cannot be written: the box is on record
// before anyone sees it, in every mode. Then answers it as `mode` says:
// kOk returns 1 at once, as if OK had been pressed; kNone returns 0, no box
// shown; kAuto returns what `show` returns, which shows the system's box and
// waits until it is closed. No line is made when nothing records it.
template <typename Record, typename Show>
int recordThenDispatch(BoxMode mode, bool recording, const char* text, const char* title,
                       std::uint32_t style, Record&& record, Show&& show) {
  if (recording) {
    const std::string line =
        boxLogLine(title != nullptr ? title : "", text != nullptr ? text : "", style);
    record(line);
  }
  switch (mode) {
    case BoxMode::kOk:
      return 1;
    case BoxMode::kNone:
      return 0;
    case BoxMode::kAuto:
      break;
  }
  return show();
}

}  // namespace qn::platform
