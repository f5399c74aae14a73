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

}  // namespace

void* allocate(std::size_t size) {
  AllocatorState* const state = installedState();
  // One test finds both a request of no bytes, which is taken as one of
  // one byte, and one too large to be had with its header.
  constexpr std::size_t kLargest = static_cast<std::size_t>(-1) - sizeof(BlockHeader);
  if (size - 1 >= kLargest) [[unlikely]] {
    if (size != 0) exhausted(state);
    size = 1;
  }
  void* raw = platform::heapAllocate(sizeof(BlockHeader) + size);
  if (raw == nullptr) exhausted(state);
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

void release(void* block) noexcept {
  if (block == nullptr) return;
  auto* h = static_cast<BlockHeader*>(block) - 1;
  const std::size_t made = sizeof(BlockHeader) + h->size;
  if (h->owner == nullptr) {
    platform::heapRelease(h, made);
    return;
  }
  AllocatorState& s = *h->owner;
  // Each count beside one half of the unlinking: two plain subtractions,
  // which the compiler would otherwise pack into vector moves that cost
  // more.
  s.counts.blocks -= 1;
  (h->prev != nullptr ? h->prev->next : s.first) = h->next;
  s.counts.bytes -= static_cast<std::int64_t>(h->size);
  (h->next != nullptr ? h->next->prev : s.last) = h->prev;
  platform::heapRelease(h, made);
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
