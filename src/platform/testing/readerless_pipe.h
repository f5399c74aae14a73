// Test support on every system: the writing end of a pipe whose reading end
// is already closed, so that every write to it fails as a write to a pipe
// with no reader.
#pragma once

#include "platform/platform.h"

namespace qn::test_support {

class ReaderlessPipe {
 public:
  // Makes the pipe and closes its reading end. On POSIX the process ignores
  // SIGPIPE while the pipe lives (as the program does from its start), so
  // that the write fails instead of ending the process.
  ReaderlessPipe();
  ~ReaderlessPipe();
  ReaderlessPipe(const ReaderlessPipe&) = delete;
  ReaderlessPipe& operator=(const ReaderlessPipe&) = delete;

  // The writing end, for the system platform's calls; kInvalidHandle when
  // no pipe could be made.
  platform::OsHandle writer() const { return writer_; }

 private:
  platform::OsHandle writer_ = platform::kInvalidHandle;
  bool restoreSigpipe_ = false;
};

}  // namespace qn::test_support
