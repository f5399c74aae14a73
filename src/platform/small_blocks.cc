#include "platform/small_blocks.h"

#include <cstdlib>
#include <new>

namespace qn::platform {

void SmallBlocks::close() noexcept {
  closed_ = true;
  keptLimit_ = 0;
  kept_.fill(nullptr);
  while (chunks_ != nullptr) {
    Chunk* const chunk = chunks_;
    chunks_ = chunk->next;
    std::free(chunk);
  }
  while (spares_ != nullptr) {
    Spare* const spare = spares_;
    spares_ = spare->next;
    std::free(spare);
  }
  spareRoom_ = 0;
  cursor_ = nullptr;
  left_ = 0;
}

void* SmallBlocks::allocate(std::size_t bytes) noexcept {
  // One test sends a request of no bytes, one above the largest class and
  // every one where no blocks are kept the other way.
  if (bytes - 1 >= keptLimit_) return allocateOther(bytes);
  const std::size_t c = classOf(bytes);
  if (Kept* const block = kept_[c]) {
    kept_[c] = block->next;
    return block;
  }
  return cut((c + 1) * kGrain);
}

void* SmallBlocks::allocateOther(std::size_t bytes) noexcept {
  if (bytes == 0) return allocate(1);
  return std::malloc(bytes);
}

void SmallBlocks::release(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  // The test of allocate: a block of a class is kept for the next request
  // of its class while blocks are kept.
  if (bytes - 1 >= keptLimit_) {
    releaseOther(block, bytes);
    return;
  }
  const std::size_t c = classOf(bytes);
  kept_[c] = new (block) Kept{kept_[c]};
}

void SmallBlocks::releaseOther(void* block, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (!kKeeps || bytes > kLargest) {
    releaseLarge(block, bytes);
    return;
  }
  // A small block of a chunk that went with the end of the heap is left as
  // it is. One made after the end came from the C runtime, but nothing tells
  // it apart from those, so it is left too: only the process's last
  // destructors make and free blocks then, and the process is ending.
  if (closed_) return;
  const std::size_t c = classOf(bytes);
  kept_[c] = new (block) Kept{kept_[c]};
}

void SmallBlocks::releaseLarge(void* block, std::size_t bytes) noexcept {
  // The memory of a large block given back has been had already: small
  // blocks cut from it need no memory of the C runtime's that the run has
  // not touched yet. A block that would make the room kept larger than a
  // chunk goes back to the C runtime, which serves the next large request
  // from it, and so does every block where none are kept, or once the
  // chunks are gone.
  if (!kKeeps || closed_ || bytes > kChunkSize - spareRoom_) {
    std::free(block);
    return;
  }
  spares_ = new (block) Spare{spares_, bytes};
  spareRoom_ += bytes;
}

void* SmallBlocks::cut(std::size_t size) noexcept {
  if (left_ < size) {
    // The first room kept that holds the block, else a new chunk.
    Spare** room = &spares_;
    while (*room != nullptr && (*room)->size - kChunkHead < size) room = &(*room)->next;
    void* raw;
    std::size_t bytes;
    if (Spare* const spare = *room) {
      *room = spare->next;
      bytes = spare->size;
      spareRoom_ -= bytes;
      raw = spare;
    } else {
      raw = std::malloc(kChunkSize);
      if (raw == nullptr) return nullptr;
      bytes = kChunkSize;
    }
    chunks_ = new (raw) Chunk{chunks_};
    cursor_ = static_cast<std::byte*>(raw) + kChunkHead;
    left_ = bytes - kChunkHead;
  }
  std::byte* const block = cursor_;
  cursor_ += size;
  left_ -= size;
  return block;
}

}  // namespace qn::platform
