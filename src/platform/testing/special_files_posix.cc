/*
 * Wraps mkfifo, umask and alarm, the last two as scopes undone by their destructors.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/special_files.h"

namespace qn::test_support {

bool makeFifo(const char* name) {
  return ::mkfifo(name, 0666) == 0;
}

// umask returns the old mask while setting the new.
UmaskScope::UmaskScope(unsigned mask) : before_(::umask(static_cast<mode_t>(mask))) {}

UmaskScope::~UmaskScope() {
  ::umask(static_cast<mode_t>(before_));
}

Watchdog::Watchdog(unsigned seconds) {
  ::alarm(seconds);
}

Watchdog::~Watchdog() {
  ::alarm(0);
}

}  // namespace qn::test_support
