#include "platform/heap.h"

#include <type_traits>

#include "platform/small_blocks.h"

namespace qn::platform {
namespace {

// Nothing of it is left to run at exit (see SmallBlocks).
constinit SmallBlocks g_blocks;
static_assert(std::is_trivially_destructible_v<SmallBlocks>);

}  // namespace

void* heapAllocate(std::size_t bytes) noexcept {
  return g_blocks.allocate(bytes);
}

void* heapTakeKept(std::size_t bytes) noexcept {
  return g_blocks.takeKept(bytes);
}

void heapRelease(void* block, std::size_t bytes) noexcept {
  g_blocks.release(block, bytes);
}

}  // namespace qn::platform
