#include "platform/boxes/posix_boxes.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/boxes/box_dispatch.h"
#include "platform/boxes/box_mode.h"
#include "platform/boxes/terminal_box.h"
#include "platform/platform.h"
#include "platform/posix/quit_signals.h"
#ifdef QN_HAVE_GTK
#include "platform/boxes/gtk_box.h"
#endif

namespace qn::platform {
namespace {

// The mode QN_MSGBOX selects; a value not understood is said once, here.
PosixMessageBoxes::Mode modeFromEnvironment() {
  const char* set = std::getenv("QN_MSGBOX");
  const auto value = set != nullptr ? std::optional<std::string_view>(set) : std::nullopt;
  if (const std::string notice = boxModeNotice(value); !notice.empty())
    writeAll(STDERR_FILENO, notice + std::string(kMessageLineEnd));
  return boxModeFromSetting(value);
}

}  // namespace

int PosixMessageBoxes::showBox(std::string_view text, std::string_view title, std::uint32_t style) {
  // The wait ends when the process is asked to quit. The wake is made first,
  // before GTK takes descriptors, and the quit looked at after it: one asked
  // before shows no box, one asked later ends the wait.
  const int wake = quitWakeDescriptor();
  if (caughtQuitSignal() != 0) return 0;
  if (!desktopLooked_) {
    desktopLooked_ = true;
#ifdef QN_HAVE_GTK
    desktop_ = startGtkDesktop();
#endif
  }
#ifdef QN_HAVE_GTK
  if (desktop_ != nullptr) return showGtkBox(*desktop_, text, title, style, wake);
#else
  (void)style;
#endif
  return showTerminalBox(text, title, wake);
}

PosixMessageBoxes::PosixMessageBoxes()
    : mode_(modeFromEnvironment()), log_(std::getenv("QN_MSGBOX_LOG")) {}

PosixMessageBoxes::~PosixMessageBoxes() = default;

int PosixMessageBoxes::show(const char* text, const char* title, std::uint32_t style) {
  return recordThenDispatch(
      mode_, log_.isOpen(), text, title, style,
      [this](const std::string& line) { log_.append(line); },
      [&] { return showBox(text != nullptr ? text : "", title != nullptr ? title : "", style); },
      [](const std::string& unshown) {
        // A run asked to quit shows nothing more, on standard error neither.
        if (caughtQuitSignal() == 0) writeAll(STDERR_FILENO, unshown);
      });
}

}  // namespace qn::platform
