#include "platform/boxes/posix_boxes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/boxes/box_dispatch.h"
#include "platform/boxes/box_log_line.h"
#include "platform/boxes/box_mode.h"
#include "platform/boxes/terminal_box.h"
#include "platform/posix/quit_signals.h"
#ifdef QN_HAVE_GTK
#include "platform/boxes/gtk_box.h"
#endif

namespace qn::platform {
namespace {

// The log descriptor is moved to this number or above, out of the way of
// the low numbers that the program's files take; where the limit of the
// process forbids it, it stays where it was opened.
constexpr int kLogDescriptorFloor = 100;

PosixMessageBoxes::Mode modeFromEnvironment() {
  const char* value = std::getenv("QN_MSGBOX");
  return boxModeFromSetting(value != nullptr ? std::optional<std::string_view>(value)
                                             : std::nullopt);
}

// Writes all of `bytes` with one write (more only if the system takes them
// in parts). What cannot be written is lost.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

// Opens the log named by QN_MSGBOX_LOG for appending; -1 when none is named
// or it cannot be opened (reported on standard error).
int openLog() {
  const char* name = std::getenv("QN_MSGBOX_LOG");
  if (name == nullptr || *name == '\0') return -1;
  int fd;
  do {
    fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    std::string message = boxLogOpenFailure(name, std::strerror(errno));
    message += "\n";
    writeAll(STDERR_FILENO, message);
    return -1;
  }
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLogDescriptorFloor);
  if (moved >= 0) {
    ::close(fd);
    fd = moved;
  }
  return fd;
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

PosixMessageBoxes::PosixMessageBoxes() : mode_(modeFromEnvironment()), logFd_(openLog()) {}

PosixMessageBoxes::~PosixMessageBoxes() {
  if (logFd_ >= 0) ::close(logFd_);
}

int PosixMessageBoxes::show(const char* text, const char* title, std::uint32_t style) {
  return recordThenDispatch(
      mode_, logFd_ >= 0, text, title, style,
      [this](const std::string& line) { writeAll(logFd_, line); },
      [&] { return showBox(text != nullptr ? text : "", title != nullptr ? title : "", style); },
      [](const std::string& unshown) {
        // A run asked to quit shows nothing more, on standard error neither.
        if (caughtQuitSignal() == 0) writeAll(STDERR_FILENO, unshown);
      });
}

}  // namespace qn::platform
