// The counting allocator.
//
// All memory for the program's data goes through allocate/release, the
// standard library's strings and containers included (String, Vector). The
// allocator keeps four counts (blocks and bytes now allocated, and the peak of
// each) and remembers for every block the procedure name and line that were
// current when it was allocated, so that shutdown can report what was left.
//
// The counts and the list of blocks belong to the CoreScope installed when a
// block is made, which keeps them (AllocatorState) for its lifetime; a block
// is given back to the counts it was made in. Memory taken while no
// CoreScope is installed comes from the same heap but is not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace qn::core {

struct MemoryCounts {
  std::int64_t blocks = 0;      // blocks allocated now
  std::int64_t bytes = 0;       // bytes allocated now
  std::int64_t peakBlocks = 0;  // the most blocks ever allocated at once
  std::int64_t peakBytes = 0;   // the most bytes ever allocated at once
};

// Where an allocation was made: a procedure name of static storage duration
// (or null when none is running) and its current line.
struct Location {
  const char* procedure = nullptr;
  std::uint16_t line = 0;
};

// What happens when no memory is left. The upper layer that reports errors
// hands the allocator a function that ends the program and never returns
// (AllocatorState::exhausted); it is called at the allocation that failed,
// so that whatever is reported then still sees the program as it stood.
// Until one is handed in (or after null), the failed allocation throws
// std::bad_alloc instead.
using ExhaustionHandler = void (*)();

// Allocates `size` bytes (at least 1), aligned for any type. When the system
// has no memory left, calls the exhaustion handler; without one (or should
// it return) throws std::bad_alloc.
void* allocate(std::size_t size);

// Releases a block from allocate. Null is ignored.
void release(void* block) noexcept;

// One block still allocated, as the memory report lists it.
struct BlockInfo {
  std::size_t size;
  Location location;
};

struct AllocatorState;

// Calls `visit` for every block of `state` still allocated, oldest first.
// `visit` must not allocate or release through this allocator.
template <class Visit>
void forEachBlock(const AllocatorState& state, Visit&& visit);

// The standard allocator interface over allocate/release.
template <class T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() noexcept = default;
  template <class U>
  CountingAllocator(const CountingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(core::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { core::release(p); }
  template <class U>
  bool operator==(const CountingAllocator<U>&) const noexcept {
    return true;
  }
};

using String = std::basic_string<char, std::char_traits<char>, CountingAllocator<char>>;
template <class T>
using Vector = std::vector<T, CountingAllocator<T>>;

inline String toString(std::string_view text) {
  return String(text.data(), text.size());
}

// The counts and the blocks of a CoreScope, which holds this for the
// allocator; the current location, which the upper layer that keeps the call
// trace writes here as its innermost frame changes (until then blocks are
// remembered without one); and the exhaustion handler it hands in.
namespace detail {
struct BlockHeader;
}
struct AllocatorState {
  MemoryCounts counts;
  detail::BlockHeader* first = nullptr;
  detail::BlockHeader* last = nullptr;
  Location current;
  ExhaustionHandler exhausted = nullptr;
};

// ---- implementation detail of forEachBlock ----
namespace detail {
const BlockHeader* nextBlock(const BlockHeader* block) noexcept;
BlockInfo blockInfo(const BlockHeader* block) noexcept;
}  // namespace detail

template <class Visit>
void forEachBlock(const AllocatorState& state, Visit&& visit) {
  for (const detail::BlockHeader* b = state.first; b != nullptr; b = detail::nextBlock(b))
    visit(detail::blockInfo(b));
}

}  // namespace qn::core
