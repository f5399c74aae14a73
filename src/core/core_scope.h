// The core layer's part of the runtime: the platform, the quit request and
// the procedure table, set up together and given back together.
#pragma once

#include "platform/platform.h"

namespace qn::core {

class CoreScope {
 public:
  // Installs `platform`, then clears the quit request and empties the
  // procedure table.
  explicit CoreScope(platform::Platform& platform);
  // Releases, then the platform that was current before is current again.
  ~CoreScope();
  CoreScope(const CoreScope&) = delete;
  CoreScope& operator=(const CoreScope&) = delete;

  // Empties the procedure table and clears the quit request; doing it again
  // changes nothing.
  void release();

 private:
  platform::PlatformScope platform_;
};

}  // namespace qn::core
