// The signals' actions belong to the whole process: each case runs in a
// child of its own (a death test) and tells by its ending what it found.
#include "platform/posix/quit_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace qn::platform {
namespace {

// Ends the child with `code` when `held` is false.
void check(bool held, int code) {
  if (!held) ::_exit(code);
}

// Gives every quit signal, and SIGQUIT, its default action, as a process
// started from a shell's foreground has them: a test run started under
// nohup, or as a background job, hands them on ignored, which would be the
// case ASignalIgnoredAtStartStaysIgnored makes on purpose.
void startAtDefault() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    ::signal(signal, SIG_DFL);
  }
}

bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1;
}

// A caught signal is noted, the first one only, and wakes what waits; the
// handler restarts what it interrupts; the end re-raises the signal, by
// which the process then ends.
TEST(QuitSignalsDeathTest, ASignalIsNotedWakesTheWaitAndEndsTheProcessByItself) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          startAtDefault();
          check(catchQuitSignals(), 10);
          struct sigaction now {};
          ::sigaction(signal, nullptr, &now);
          check((now.sa_flags & SA_RESTART) != 0, 11);
          const int wake = quitWakeDescriptor();
          check(wake >= 0 && quitWakeDescriptor() == wake, 12);
          check(caughtQuitSignal() == 0 && !readable(wake), 13);
          // A signal sent to the process itself is handled before kill
          // returns.
          ::kill(::getpid(), signal);
          check(caughtQuitSignal() == signal && readable(wake), 14);
          ::kill(::getpid(), signal == SIGINT ? SIGTERM : SIGINT);
          check(caughtQuitSignal() == signal, 15);
          endBySignal(signal);
        },
        ::testing::KilledBySignal(signal), "");
  }
}

// SIGQUIT keeps its own action: the core dump, at once.
TEST(QuitSignalsDeathTest, SigquitKeepsItsOwnAction) {
  EXPECT_EXIT(
      {
        startAtDefault();
        check(catchQuitSignals(), 10);
        struct sigaction now {};
        ::sigaction(SIGQUIT, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 0 : 11);
      },
      ::testing::ExitedWithCode(0), "");
}

// A signal made known before the wake exists still shows in the answer.
TEST(QuitSignalsDeathTest, ASignalBeforeTheWakeIsSeenInTheAnswer) {
  EXPECT_EXIT(
      {
        startAtDefault();
        check(catchQuitSignals(), 10);
        ::kill(::getpid(), SIGTERM);
        check(quitWakeDescriptor() >= 0, 11);
        ::_exit(caughtQuitSignal() == SIGTERM ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
}

// As nohup leaves SIGHUP, and a background job SIGINT: ignored at start,
// ignored still.
TEST(QuitSignalsDeathTest, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          startAtDefault();
          ::signal(signal, SIG_IGN);
          check(catchQuitSignals(), 10);
          struct sigaction now {};
          ::sigaction(signal, nullptr, &now);
          check(now.sa_handler == SIG_IGN, 11);
          ::kill(::getpid(), signal);
          ::_exit(caughtQuitSignal() == 0 ? 0 : 12);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A process that blocks the signal cannot be ended by it: it exits with the
// status a shell would show for it.
TEST(QuitSignalsDeathTest, TheEndOfAProcessThatBlocksTheSignalIsItsShellStatus) {
  EXPECT_EXIT(
      {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        endBySignal(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
}  // namespace qn::platform
