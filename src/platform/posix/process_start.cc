#include "platform/posix/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/posix/quit_signals.h"

namespace qn::platform {
namespace {

// Opens /dev/null on the lowest free descriptor, which must be `fd`.
bool openNullOn(int fd) {
  const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
  int opened;
  do {
    opened = ::open("/dev/null", flags);
  } while (opened < 0 && errno == EINTR);
  if (opened == fd) return true;
  if (opened >= 0) ::close(opened);
  return false;
}

}  // namespace

bool prepareProcess() {
  // One poll with no wait tells all three at once: a closed descriptor
  // comes back as POLLNVAL.
  struct pollfd standard[3];
  for (int fd = 0; fd < 3; ++fd) {
    standard[fd].fd = fd;
    standard[fd].events = 0;
    standard[fd].revents = 0;
  }
  int polled;
  do {
    polled = ::poll(standard, 3, 0);
  } while (polled < 0 && errno == EINTR);
  if (polled < 0) return false;
  // Lowest first, so that each open lands on the descriptor it stands for.
  for (int fd = 0; fd < 3; ++fd)
    if ((standard[fd].revents & POLLNVAL) != 0 && !openNullOn(fd)) return false;

  struct sigaction ignore;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ignore.sa_flags = 0;
  return ::sigaction(SIGPIPE, &ignore, nullptr) == 0 &&
         ::sigaction(SIGXFSZ, &ignore, nullptr) == 0 && catchQuitSignals();
}

}  // namespace qn::platform
