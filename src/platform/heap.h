// The heap the counting allocator takes its blocks from: the C runtime's
// malloc and free.
//
// For the fault-injecting build and the tests, allocations can be made to
// fail: the nth one from a chosen moment, or every one from the nth on, as
// when memory runs out and stays out. Nothing else is ever set up; the cost
// in a normal run is one comparison per allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qn::platform {

// A block of `bytes` bytes (at least 1), aligned for any type; null when no
// memory is left or a planned failure falls due.
void* heapAllocate(std::size_t bytes) noexcept;
// Gives back a block from heapAllocate. Null is ignored.
void heapRelease(void* block) noexcept;

// Counts the allocations from now on, starting again from 0, and fails the
// nth of them (1 is the next one); with `onward`, every one after it fails
// too. An `nth` of 0 plans no failure and only restarts the count.
void planHeapFailure(std::uint64_t nth, bool onward) noexcept;
// The allocations asked for since the last planHeapFailure (since the start
// of the process when there was none), failed ones included.
std::uint64_t heapAllocationsCounted() noexcept;

}  // namespace qn::platform
