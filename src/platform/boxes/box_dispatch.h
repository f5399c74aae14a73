// The one step that every system platform's messageBox takes: the box is
// recorded on the box log first, then answered as the box mode says, and
// written on the standard error stream when it could not be shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/boxes/box_log_line.h"
#include "platform/boxes/box_mode.h"
#include "platform/boxes/unshown_box.h"

namespace qn::platform {

// Records the box, when `recording` (a box log is open), by handing its log
// line (box_log_line.h; a null text or title counts as empty) to `record`,
// which writes it and loses what cannot be written: the box is on record
// before anyone sees it, in every mode. Then answers it as `mode` says:
// kOk returns 1 at once, as if OK had been pressed; kNone returns 0, no box
// shown; kAuto returns what `show` returns, which shows the system's box and
// waits until it is closed, or returns 0 when it could not show it. A box
// answered 0 (in kNone, or not shown in kAuto) is handed as text
// (unshown_box.h) to `tell`, which writes it on the standard error stream and
// loses what cannot be written, so that what the box said is not lost with
// it. No line is made when nothing records it.
template <typename Record, typename Show, typename Tell>
int recordThenDispatch(BoxMode mode, bool recording, const char* text, const char* title,
                       std::uint32_t style, Record&& record, Show&& show, Tell&& tell) {
  const std::string_view textSeen = text != nullptr ? text : "";
  const std::string_view titleSeen = title != nullptr ? title : "";
  if (recording) record(boxLogLine(titleSeen, textSeen, style));
  int answer = 0;
  switch (mode) {
    case BoxMode::kOk:
      return 1;
    case BoxMode::kNone:
      break;
    case BoxMode::kAuto:
      answer = show();
      break;
  }
  if (answer == 0) tell(unshownBoxText(titleSeen, textSeen));
  return answer;
}

}  // namespace qn::platform
