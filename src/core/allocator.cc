#include "core/allocator.h"

#include "platform/heap.h"

namespace qn::core {
namespace detail {

// Each block is preceded by this header, which links all live blocks in the
// order of allocation and remembers where the block was made.
struct alignas(alignof(std::max_align_t)) BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  std::size_t size;
  Location location;
};

}  // namespace detail

namespace {

using detail::BlockHeader;

struct State {
  MemoryCounts counts;
  BlockHeader* first = nullptr;
  BlockHeader* last = nullptr;
  Locator locator = nullptr;
  ExhaustionHandler exhausted = nullptr;
};

State& state() {
  static State s;
  return s;
}

[[noreturn]] void exhausted() {
  if (ExhaustionHandler handler = state().exhausted; handler != nullptr) handler();
  throw std::bad_alloc();
}

}  // namespace

void setExhaustionHandler(ExhaustionHandler handler) {
  state().exhausted = handler;
}

void setLocator(Locator locator) {
  state().locator = locator;
}

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) exhausted();
  void* raw = platform::heapAllocate(sizeof(BlockHeader) + size);
  if (raw == nullptr) exhausted();
  State& s = state();
  auto* h = static_cast<BlockHeader*>(raw);
  h->prev = s.last;
  h->next = nullptr;
  h->size = size;
  h->location = s.locator != nullptr ? s.locator() : Location{};
  (s.last != nullptr ? s.last->next : s.first) = h;
  s.last = h;
  MemoryCounts& c = s.counts;
  c.blocks += 1;
  c.bytes += static_cast<std::int64_t>(size);
  if (c.blocks > c.peakBlocks) c.peakBlocks = c.blocks;
  if (c.bytes > c.peakBytes) c.peakBytes = c.bytes;
  return h + 1;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  State& s = state();
  auto* h = static_cast<BlockHeader*>(block) - 1;
  (h->prev != nullptr ? h->prev->next : s.first) = h->next;
  (h->next != nullptr ? h->next->prev : s.last) = h->prev;
  s.counts.blocks -= 1;
  s.counts.bytes -= static_cast<std::int64_t>(h->size);
  platform::heapRelease(h);
}

MemoryCounts memoryCounts() {
  return state().counts;
}

namespace detail {
const BlockHeader* firstBlock() noexcept {
  return state().first;
}
const BlockHeader* nextBlock(const BlockHeader* block) noexcept {
  return block->next;
}
BlockInfo blockInfo(const BlockHeader* block) noexcept {
  return {block->size, block->location};
}
}  // namespace detail

}  // namespace qn::core
