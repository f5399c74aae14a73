/*
 * Arranges for a failed allocation to print a stored message and end the process, through a
 * handler that never returns to the allocator.
 */
#include "platform/win32/start_up.h"

#include <windows.h>

#include <new>

namespace qn::platform {
namespace {

std::string_view noMemoryMessage;

[[noreturn]] void endForWantOfMemory() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  std::string_view left = noMemoryMessage;
  while (error != nullptr && error != INVALID_HANDLE_VALUE && !left.empty()) {
    DWORD done = 0;
    if (!WriteFile(error, left.data(), static_cast<DWORD>(left.size()), &done, nullptr) ||
        done == 0)
      break;
    // A write may take only part, so the rest is offered again.
    left.remove_prefix(done);
  }
  ExitProcess(1);
}

}  // namespace

void endOnNoMemory(std::string_view message) {
  noMemoryMessage = message;
  std::set_new_handler(&endForWantOfMemory);
}

}  // namespace qn::platform
