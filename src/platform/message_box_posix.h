// Message boxes on POSIX systems.
//
// The environment setting QN_MSGBOX selects how boxes are shown: "auto" (the
// default), "ok" (closed at once as if OK had been pressed) or "none" (no box
// can be shown). With QN_MSGBOX_LOG set to a file name, every box is first
// recorded there as one JSON line; that file is opened once, when the
// object is made, and kept open to the end.
#pragma once

#include <cstdint>

namespace qn::platform {

class PosixMessageBoxes {
 public:
  // Reads the settings and opens the log file, if one is named.
  PosixMessageBoxes();
  ~PosixMessageBoxes();
  PosixMessageBoxes(const PosixMessageBoxes&) = delete;
  PosixMessageBoxes& operator=(const PosixMessageBoxes&) = delete;

  // Shows one box; 1 when it was closed (OK), 0 when it could not be shown.
  int show(const char* text, const char* title, std::uint32_t style);

 private:
  int logFd_ = -1;
};

}  // namespace qn::platform
