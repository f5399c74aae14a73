// The small blocks of the heap, made and kept by size class.
//
// The run makes and frees the same few kinds of block over and over (a work
// area and its field list for every table). Requests of up to 1024 bytes
// are classed in steps of 16 bytes; a block of a class is cut from a chunk
// of 16 KiB taken from the C runtime, and a block given back is kept in a
// list of its class for the next request of that class, so that neither
// asks the C runtime's heap for anything. What is kept is never more than
// the most the run ever had at once. A larger block comes from the C
// runtime; given back, it is kept as room that small blocks are cut from
// before another chunk is taken, so that the run uses again memory it has
// touched already instead of touching new pages (each one a page fault),
// as long as the room kept so stays within one chunk's size; any other goes
// back to the C runtime, which serves the next large request from it.
// Under AddressSanitizer every block comes from the C runtime, so that each
// block freed is the sanitizer's to watch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qn::platform {

class SmallBlocks {
 public:
  // Whether small blocks are cut from chunks and kept: not under
  // AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kKeeps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kKeeps = false;
#else
  static constexpr bool kKeeps = true;
#endif
#else
  static constexpr bool kKeeps = true;
#endif

  // Has no destructor of its own: the heap of the process lasts as long as
  // the process, whose end gives all of its memory back, and so is left
  // open at exit rather than freeing every chunk moments before the end. A
  // heap of a narrower scope is closed at its end (ScopedSmallBlocks).
  constexpr SmallBlocks() = default;
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;

  // Gives the chunks back to the C runtime. A small block given back after
  // this is left alone: its chunk is gone with the others.
  void close() noexcept;

  // A block of `bytes` (at least 1), aligned for any type: a kept one of its
  // class, else one cut from a chunk (a large one from the C runtime); null
  // when no memory is left.
  void* allocate(std::size_t bytes) noexcept;
  // A kept block of the class of `bytes` (at least 1), or null when there
  // is none at hand (or no blocks are kept): then allocate makes one.
  void* takeKept(std::size_t bytes) noexcept {
    if (bytes - 1 >= keptLimit_) return nullptr;
    const std::size_t c = classOf(bytes);
    Kept* const block = kept_[c];
    if (block != nullptr) kept_[c] = block->next;
    return block;
  }
  // The bytes of the large blocks given back and kept as room, not yet cut
  // from: never more than a chunk's 16 KiB.
  std::size_t spareRoom() const noexcept {
    return spareRoom_;
  }
  // Gives back `block`, which allocate made for a request of `bytes`. Null
  // is ignored.
  void release(void* block, std::size_t bytes) noexcept;

 private:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kClasses = kLargest / kGrain;
  static constexpr std::size_t kChunkSize = 16384;
  // A kept block's first bytes: the next kept block of its class.
  struct Kept {
    Kept* next;
  };
  // A chunk's first bytes: the chunk taken before it. The blocks follow,
  // from the first offset aligned for any type.
  struct Chunk {
    Chunk* next;
  };
  // A large block given back, kept as room to cut small blocks from once
  // the newest chunk has too little left, before a chunk is taken from the
  // C runtime: its size and the next such block. Taken, it becomes a chunk.
  struct Spare {
    Spare* next;
    std::size_t size;
  };
  static constexpr std::size_t kChunkHead = (sizeof(Chunk) + kGrain - 1) / kGrain * kGrain;

  // The class of a request of 1 to kLargest bytes.
  static std::size_t classOf(std::size_t bytes) noexcept {
    return (bytes - 1) / kGrain;
  }
  // A new block of `size` bytes (a whole class) from the current chunk, or
  // from a new one when it has too little left; null when no chunk can be
  // had.
  void* cut(std::size_t size) noexcept;

  // The requests and blocks that the test of allocate and release sends
  // the other way: a request of no bytes (taken as one of one byte), one
  // above the largest class, and every one where no blocks are kept or once
  // the chunks are gone. Out of line, so that the usual block needs none of
  // their set-up.
  [[gnu::noinline]] void* allocateOther(std::size_t bytes) noexcept;
  [[gnu::noinline]] void releaseOther(void* block, std::size_t bytes) noexcept;
  // Gives back `block`, a block of the C runtime for a request of `bytes`:
  // kept as room to cut small blocks from while the room kept stays within
  // a chunk's size, else freed. Out of line, so that a small block given back needs none of
  // its set-up.
  [[gnu::noinline]] void releaseLarge(void* block, std::size_t bytes) noexcept;

  std::array<Kept*, kClasses> kept_{};
  Chunk* chunks_ = nullptr;
  Spare* spares_ = nullptr;      // large blocks given back, not yet cut from
  std::size_t spareRoom_ = 0;    // their bytes, at most kChunkSize
  std::byte* cursor_ = nullptr;  // the free rest of the newest chunk
  std::size_t left_ = 0;
  bool closed_ = false;
  // The largest request that a kept or cut block serves: kLargest, and 0
  // where blocks are not kept or once the chunks are gone, so that one test
  // sends every other request to the C runtime.
  std::size_t keptLimit_ = kKeeps ? kLargest : 0;
};

// Small blocks that are closed at the end of their scope.
class ScopedSmallBlocks : public SmallBlocks {
 public:
  ScopedSmallBlocks() = default;
  ~ScopedSmallBlocks() { close(); }
  ScopedSmallBlocks(const ScopedSmallBlocks&) = delete;
  ScopedSmallBlocks& operator=(const ScopedSmallBlocks&) = delete;
};

}  // namespace qn::platform
