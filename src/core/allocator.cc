#include "core/allocator.h"

#include <algorithm>

#include "core/core_scope.h"
#include "platform/heap.h"

namespace qn::core {
namespace detail {

// Each block is preceded by this header, which links the live blocks of one
// CoreScope in the order of allocation, names that scope's state (`owner`,
// null for a block made with none installed, which is not counted) and
// remembers where the block was made.
struct alignas(alignof(std::max_align_t)) BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  AllocatorState* owner;
  std::size_t size;
  Location location;
};

}  // namespace detail

namespace {

using detail::BlockHeader;

// The installed scope's allocator state, or null. The allocator is the one
// part of the core that cannot be handed its state: every allocation of the
// program, the standard library's included, comes through it.
AllocatorState* installedState() noexcept {
  using Core = platform::Installed<CoreScope>;
  return Core::present() ? &Core::get().allocator() : nullptr;
}

// No memory for an allocation made while `s` (null: none) is installed.
[[noreturn]] void exhausted(const AllocatorState* s) {
  if (s != nullptr && s->exhausted != nullptr) s->exhausted();
  throw std::bad_alloc();
}

// Fills in the header of `raw`, a block for a request of `size` bytes made
// while `state` (null: none) is installed, and counts it and links it last:
// the block's data.
inline void* enter(void* raw, std::size_t size, AllocatorState* state) noexcept {
  auto* h = static_cast<BlockHeader*>(raw);
  h->size = size;
  h->owner = state;
  if (h->owner == nullptr) {
    h->prev = h->next = nullptr;
    h->location = Location{};
    return h + 1;
  }
  AllocatorState& s = *h->owner;
  h->prev = s.last;
  h->next = nullptr;
  h->location = s.current;
  (s.last != nullptr ? s.last->next : s.first) = h;
  s.last = h;
  MemoryCounts& c = s.counts;
  const std::int64_t blocks = c.blocks + 1;
  const std::int64_t bytes = c.bytes + static_cast<std::int64_t>(size);
  c.blocks = blocks;
  c.bytes = bytes;
  c.peakBlocks = std::max(c.peakBlocks, blocks);
  c.peakBytes = std::max(c.peakBytes, bytes);
  return h + 1;
}

// The largest request that can be had with its header.
constexpr std::size_t kLargest = static_cast<std::size_t>(-1) - sizeof(BlockHeader);

// allocate but the usual block: a request of no bytes, which is taken as
// one of one byte, one too large to be had with its header, and one that
// the heap has no block at hand for. Out of line, so that the usual block
// needs none of its set-up.
[[gnu::noinline]] void* allocateOther(std::size_t size, AllocatorState* state) {
  if (size - 1 >= kLargest) {
    if (size != 0) exhausted(state);
    size = 1;
  }
  void* const raw = platform::heapAllocate(sizeof(BlockHeader) + size);
  if (raw == nullptr) exhausted(state);
  return enter(raw, size, state);
}

}  // namespace

void* allocate(std::size_t size) {
  AllocatorState* const state = installedState();
  // The usual block: one byte or more, and one that the heap keeps at hand.
  // One test finds both a request of no bytes and one too large.
  if (size - 1 < kLargest) [[likely]] {
    if (void* const raw = platform::heapTakeKept(sizeof(BlockHeader) + size))
      return enter(raw, size, state);
  }
  return allocateOther(size, state);
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  auto* h = static_cast<BlockHeader*>(block) - 1;
  if (h->owner != nullptr) {
    AllocatorState& s = *h->owner;
    // Each count beside one half of the unlinking: two plain subtractions,
    // which the compiler would otherwise pack into vector moves that cost
    // more.
    s.counts.blocks -= 1;
    (h->prev != nullptr ? h->prev->next : s.first) = h->next;
    s.counts.bytes -= static_cast<std::int64_t>(h->size);
    (h->next != nullptr ? h->next->prev : s.last) = h->prev;
  }
  platform::heapRelease(h, sizeof(BlockHeader) + h->size);
}

namespace detail {
const BlockHeader* nextBlock(const BlockHeader* block) noexcept {
  return block->next;
}
BlockInfo blockInfo(const BlockHeader* block) noexcept {
  return {block->size, block->location};
}
}  // namespace detail

}  // namespace qn::core
