// The heap of the fault-injecting build and the tests (heap_fault.cc), linked
// in place of the program's own (platform/heap.cc): the same heap, but
// allocations can be made to fail, the nth one from a chosen moment, or
// every one from the nth on, as when memory runs out and stays out.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace qn::platform {

// Counts the allocations from now on, starting again from 0, and fails the
// nth of them (1 is the next one); with `onward`, every one after it fails
// too. An `nth` of 0 plans no failure and only restarts the count.
void planHeapFailure(std::uint64_t nth, bool onward) noexcept;
// The allocations asked for since the last planHeapFailure (since the start
// of the process when there was none), failed ones included.
std::uint64_t heapAllocationsCounted() noexcept;

}  // namespace qn::platform
