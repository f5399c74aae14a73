// The heap the counting allocator takes its blocks from: the C runtime's
// malloc and free, with the small blocks given back kept for the next
// request of their size (small_blocks.h). The fault-injecting build and the
// tests link another heap in its place, the same but for allocations that
// can be made to fail (testing/heap_fault.h).
#pragma once

#include <cstddef>

namespace qn::platform {

// A block of `bytes` bytes (at least 1), aligned for any type; null when no
// memory is left.
void* heapAllocate(std::size_t bytes) noexcept;
// A block of `bytes` bytes (at least 1) from those the heap keeps at hand
// for the next request of their size, or null when it has none: then
// heapAllocate makes one. Asks the C runtime for nothing, and counts as no
// allocation of its own.
void* heapTakeKept(std::size_t bytes) noexcept;
// Gives back a block that heapAllocate made for `bytes`. Null is ignored.
void heapRelease(void* block, std::size_t bytes) noexcept;

}  // namespace qn::platform
