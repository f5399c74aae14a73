#include "platform/heap.h"

#include "platform/small_blocks.h"

namespace qn::platform {
namespace {

constinit SmallBlocks g_blocks;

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
