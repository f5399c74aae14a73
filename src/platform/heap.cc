/*
 * Serves blocks from malloc, turning zero bytes into one because malloc(0) may return null.
 */
#include "platform/heap.h"

#include <cstdlib>

namespace qn::platform {

void* heapAllocate(std::size_t bytes) noexcept {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void heapRelease(void* block) noexcept {
  std::free(block);
}

}  // namespace qn::platform
