#include "platform/posix/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/posix/quit_signals.h"

namespace qn::platform {
namespace {

// Tells why the process could not be prepared, on the standard error
// stream if it is open (a closed one loses the message), and returns false.
bool refuse(const char* step, int error) {
  char line[256];
  const int length =
      std::snprintf(line, sizeof line, "tablecount: cannot prepare the process: %s: %s\n", step,
                    std::strerror(error));
  if (length > 0) {
    const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 1);
    while (::write(STDERR_FILENO, line, size) < 0 && errno == EINTR) {
    }
  }
  return false;
}

// Opens /dev/null on the lowest free descriptor, which must be `fd`.
bool openNullOn(int fd) {
  const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
  int opened;
  do {
    opened = ::open("/dev/null", flags);
  } while (opened < 0 && errno == EINTR);
  if (opened == fd) return true;
  if (opened < 0) return refuse("cannot open /dev/null for a closed standard descriptor", errno);
  ::close(opened);
  return refuse("cannot open /dev/null for a closed standard descriptor", EBADF);
}

std::string_view noMemoryMessage;

[[noreturn]] void endForWantOfMemory() {
  std::string_view left = noMemoryMessage;
  while (!left.empty()) {
    const ssize_t done = ::write(STDERR_FILENO, left.data(), left.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(done));
  }
  ::_exit(1);
}

}  // namespace

void endOnNoMemory(std::string_view message) {
  noMemoryMessage = message;
  std::set_new_handler(&endForWantOfMemory);
}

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
  if (polled < 0) return refuse("cannot look at the standard descriptors", errno);
  // Lowest first, so that each open lands on the descriptor it stands for.
  for (int fd = 0; fd < 3; ++fd)
    if ((standard[fd].revents & POLLNVAL) != 0 && !openNullOn(fd)) return false;

  struct sigaction ignore;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ignore.sa_flags = 0;
  if (::sigaction(SIGPIPE, &ignore, nullptr) != 0 || ::sigaction(SIGXFSZ, &ignore, nullptr) != 0)
    return refuse("cannot ignore SIGPIPE and SIGXFSZ", errno);
  if (!catchQuitSignals()) return refuse("cannot catch the quit signals", errno);
  return true;
}

}  // namespace qn::platform
