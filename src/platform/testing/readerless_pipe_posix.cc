/*
 * Makes a pipe with no reader and ignores SIGPIPE until destruction, so a write fails with EPIPE.
 */
#include <signal.h>
#include <unistd.h>

#include "platform/testing/readerless_pipe.h"

namespace qn::test_support {
namespace {

struct sigaction beforePipe;

}  // namespace

ReaderlessPipe::ReaderlessPipe() {
  int ends[2];
  // On failure writer_ stays kInvalidHandle and restoreSigpipe_ false, so the destructor does
  // nothing.
  if (::pipe(ends) != 0) return;
  ::close(ends[0]);
  writer_ = ends[1];
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  restoreSigpipe_ = ::sigaction(SIGPIPE, &ignore, &beforePipe) == 0;
}

ReaderlessPipe::~ReaderlessPipe() {
  if (writer_ != platform::kInvalidHandle) ::close(static_cast<int>(writer_));
  if (restoreSigpipe_) ::sigaction(SIGPIPE, &beforePipe, nullptr);
}

}  // namespace qn::test_support
