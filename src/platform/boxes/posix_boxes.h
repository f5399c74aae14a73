// Message boxes on POSIX systems: the platform's MessageBoxA.
//
// The environment setting QN_MSGBOX, read once when the object is made,
// selects how boxes are shown:
//   "auto" (the default, also for any value not listed here; the values are
//       compared without regard to letter case): a desktop box
//       when one can be shown (a GTK build, DISPLAY or WAYLAND_DISPLAY set,
//       and GTK able to open the display); otherwise a box drawn on the
//       controlling terminal, closed with Enter; with no terminal either, no
//       box can be shown.
//   "ok": every box is closed at once, as if OK had been pressed.
//   "none": no box can be shown.
// A box that cannot be shown, in "none" mode or in "auto" mode with nowhere
// to show it (or a terminal that ends before Enter), is written on standard
// error instead (see boxes/unshown_box.h).
// With QN_MSGBOX_LOG set to a file name, every box is first recorded there,
// in every mode, as one JSON line (see boxes/box_log_line.h). That file is opened
// once, when the object is made, appended to with one write per box and kept
// open until the object goes, so that recording needs no descriptor later,
// even when the process has none left; neither its open nor its writes wait
// for another process (see boxes/posix_box_log.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/boxes/box_mode.h"
#include "platform/boxes/posix_box_log.h"

namespace qn::platform {

// GTK once started (gtk_box.h); never made without GTK.
class GtkDesktop;

class PosixMessageBoxes {
 public:
  using Mode = BoxMode;

  // Reads QN_MSGBOX and QN_MSGBOX_LOG and opens the log file, if one is
  // named. A QN_MSGBOX value not understood is said on standard error (auto
  // is used). A log that cannot be opened, or whose write fails, is reported
  // on standard error, once, and the boxes are then shown without being
  // recorded.
  PosixMessageBoxes();
  ~PosixMessageBoxes();
  PosixMessageBoxes(const PosixMessageBoxes&) = delete;
  PosixMessageBoxes& operator=(const PosixMessageBoxes&) = delete;

  // The mode QN_MSGBOX selected.
  Mode mode() const { return mode_; }

  // Records the box in the log, then shows it and waits until it is closed
  // and gone. `text` and `title` are 8-bit texts ending at their first NUL
  // (a null pointer counts as an empty text); each CR (or CR LF) in the text
  // shows as a line break. `style` is kMbIconInformation or kMbIconHand.
  // Returns 1 when the box was closed (OK), 0 when it could not be shown
  // (it is then written on standard error). Once the process has been asked
  // to quit (quit_signals.h) no box is shown or written (0), and a box that
  // waits then ends at once, unanswered (0), and is not written either; the
  // box is recorded all the same, and "ok" mode answers 1 as always.
  int show(const char* text, const char* title, std::uint32_t style);

 private:
  // The box as the user sees it in "auto" mode: on the desktop where there
  // is one, else on the terminal.
  int showBox(std::string_view text, std::string_view title, std::uint32_t style);

  Mode mode_ = Mode::kAuto;
  PosixBoxLog log_;
  // The desktop, looked for at the first box in "auto" mode: what is found
  // then (or that none is) holds for every later box.
  bool desktopLooked_ = false;
  std::unique_ptr<GtkDesktop, void (*)(GtkDesktop*)> desktop_{nullptr, nullptr};
};

}  // namespace qn::platform
