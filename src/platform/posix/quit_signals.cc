#include "platform/posix/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace qn::platform {
namespace {

// SIGQUIT is not among them: it keeps its core dump, taken at once where the
// process stands, which is what a developer sends it for.
constexpr std::array<int, 6> kQuitSignals = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM};

// Shared with the handler, which may run on any thread of the process (GTK
// starts some): lock-free atomics only.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> caught{0};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
// The signal whose handler is being put in place: whether it was ignored
// before is not known until sigaction returns, so one that comes meanwhile
// is held back here until it is.
std::atomic<int> installing{0};
std::atomic<int> heldBack{0};

void putBackDefault(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
}

// Async-signal-safe: atomics and write only. The first signal is the one
// kept; a later one changes nothing.
void note(int signal) {
  int none = 0;
  if (!caught.compare_exchange_strong(none, signal)) return;
  const int fd = wakeWrite.load();
  if (fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
}

void onQuitSignal(int signal) {
  const int savedErrno = errno;
  if (installing.load() == signal)
    heldBack.store(signal);
  else
    note(signal);
  errno = savedErrno;
}

}  // namespace

bool catchQuitSignals() {
  struct sigaction catching {};
  catching.sa_handler = onQuitSignal;
  sigemptyset(&catching.sa_mask);
  for (const int signal : kQuitSignals) sigaddset(&catching.sa_mask, signal);
  catching.sa_flags = SA_RESTART;
  for (const int signal : kQuitSignals) {
    struct sigaction before {};
    installing.store(signal);
    bool set = ::sigaction(signal, &catching, &before) == 0;
    const bool ignored = set && before.sa_handler == SIG_IGN;
    if (ignored) set = ::sigaction(signal, &before, nullptr) == 0;
    installing.store(0);
    const int held = heldBack.exchange(0);
    if (!set) return false;
    if (held != 0 && !ignored) note(held);
  }
  return true;
}

int caughtQuitSignal() {
  return caught.load();
}

int quitWakeDescriptor() {
  if (wakeRead.load() < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    wakeRead.store(ends[0]);
    wakeWrite.store(ends[1]);
  }
  return wakeRead.load();
}

void endBySignal(int signal) {
  putBackDefault(signal);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace qn::platform
