#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/special_files.h"

namespace qn::test_support {

bool makeFifo(const char* name) {
  return ::mkfifo(name, 0666) == 0;
}

Watchdog::Watchdog(unsigned seconds) {
  ::alarm(seconds);
}

Watchdog::~Watchdog() {
  ::alarm(0);
}

}  // namespace qn::test_support
