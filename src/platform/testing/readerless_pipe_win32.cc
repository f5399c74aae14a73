/*
 * Makes an anonymous pipe and closes its reading end at once; Windows has no SIGPIPE, so no signal
 * action is saved or restored.
 */
#include <windows.h>

#include "platform/testing/readerless_pipe.h"

namespace qn::test_support {

ReaderlessPipe::ReaderlessPipe() {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, nullptr, 0)) return;
  CloseHandle(reader);
  writer_ = reinterpret_cast<platform::OsHandle>(writer);
}

ReaderlessPipe::~ReaderlessPipe() {
  if (writer_ != platform::kInvalidHandle) CloseHandle(reinterpret_cast<HANDLE>(writer_));
}

}  // namespace qn::test_support
