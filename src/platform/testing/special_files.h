// Test support on POSIX: special files named like tables, a umask of the
// test's choosing, and a watchdog that turns a call waiting for ever into a
// failed test. Only *_posix_test.cc and posix_*_test.cc files use it (there
// is no Windows implementation).
#pragma once

namespace qn::test_support {

// Makes a FIFO named `name`; false when the system cannot make one there.
bool makeFifo(const char* name);

// While it lives, the process makes its files with the permissions `mask`
// leaves (the umask), as a user's shell may have set it; the mask before is
// set again at its end.
class UmaskScope {
 public:
  explicit UmaskScope(unsigned mask);
  ~UmaskScope();
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  unsigned before_;
};

// While it lives, the process is ended by SIGALRM after `seconds`, so that a
// call that blocks ends the test run instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace qn::test_support
