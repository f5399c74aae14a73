#include "testing/heap_fault.h"

#include "platform/small_blocks.h"

namespace qn::platform {
namespace {

struct Plan {
  std::uint64_t counted = 0;
  std::uint64_t failAt = 0;  // 0: no failure planned
  bool onward = false;
};

Plan g_plan;
constinit SmallBlocks g_blocks;

bool failureDue() noexcept {
  const std::uint64_t n = ++g_plan.counted;
  if (g_plan.failAt == 0) return false;
  // With failAt 3, only the third allocation fails; with onward, the fourth and later ones fail
  // too.
  return n == g_plan.failAt || (g_plan.onward && n > g_plan.failAt);
}

}  // namespace

void* heapAllocate(std::size_t bytes) noexcept {
  if (failureDue()) return nullptr;
  return g_blocks.allocate(bytes);
}

void* heapTakeKept(std::size_t) noexcept {
  // Every allocation is counted, and may be failed, where heapAllocate makes
  // it: nothing is at hand before.
  return nullptr;
}

void heapRelease(void* block, std::size_t bytes) noexcept {
  g_blocks.release(block, bytes);
}

void planHeapFailure(std::uint64_t nth, bool onward) noexcept {
  g_plan = Plan{0, nth, onward};
}

std::uint64_t heapAllocationsCounted() noexcept {
  return g_plan.counted;
}

}  // namespace qn::platform
