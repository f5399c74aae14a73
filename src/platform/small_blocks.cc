#include "platform/small_blocks.h"

#include <cstdlib>
#include <new>

namespace qn::platform {

SmallBlocks::~SmallBlocks() {
  closed_ = true;
  for (Kept*& first : first_) {
    while (first != nullptr) {
      Kept* const block = first;
      first = block->next;
      std::free(block);
    }
  }
  count_.fill(0);
}

void* SmallBlocks::allocate(std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (void* const kept = take(bytes)) return kept;
  // A small block is made as large as the top of its class, so that it
  // serves every later request of the class once it is kept.
  return std::malloc(bytes > kLargest ? bytes : (classOf(bytes) + 1) * kGrain);
}

void SmallBlocks::release(void* block, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (!keep(block, bytes)) std::free(block);
}

void* SmallBlocks::take(std::size_t bytes) noexcept {
  if (bytes > kLargest) return nullptr;
  const std::size_t c = classOf(bytes);
  Kept* const block = first_[c];
  if (block == nullptr) return nullptr;
  first_[c] = block->next;
  --count_[c];
  return block;
}

bool SmallBlocks::keep(void* block, std::size_t bytes) noexcept {
  if (!kKeeps || closed_ || block == nullptr || bytes > kLargest) return false;
  const std::size_t c = classOf(bytes);
  if (count_[c] >= kPerClass) return false;
  first_[c] = new (block) Kept{first_[c]};
  ++count_[c];
  return true;
}

}  // namespace qn::platform
