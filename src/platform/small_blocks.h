// The small blocks that the heap keeps for the next request of their size.
//
// The run makes and frees the same few kinds of block over and over (a work
// area and its field list for every table): a block given back is kept in a
// list of its size class, and the next request of that class takes it
// again, without a call of the C runtime's heap. Sizes are classed in steps
// of 16 bytes up to 1024, and each class keeps at most 4 blocks, so what is
// kept stays small whatever the run does; a larger block, or one that finds
// its class full, goes back to the C runtime at once. Under AddressSanitizer
// nothing is kept, so that every block given back is the sanitizer's to
// watch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qn::platform {

class SmallBlocks {
 public:
  // Whether blocks are kept at all: not under AddressSanitizer.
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
  // The most blocks a size class keeps.
  static constexpr std::uint8_t kPerClass = 4;

  constexpr SmallBlocks() = default;
  // Gives every kept block back to the C runtime; from then on nothing is
  // kept (a block freed during the end of the process goes back at once).
  ~SmallBlocks();
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;

  // A block of `bytes` (at least 1), aligned for any type: a kept one of
  // its class, else one from the C runtime; null when no memory is left.
  void* allocate(std::size_t bytes) noexcept;
  // Gives back `block`, which allocate made for a request of `bytes`: kept
  // when its class has room, else freed. Null is ignored.
  void release(void* block, std::size_t bytes) noexcept;

 private:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kClasses = kLargest / kGrain;
  // A kept block's first bytes: the next kept block of its class.
  struct Kept {
    Kept* next;
  };
  // A kept block of the class of `bytes`, or null.
  void* take(std::size_t bytes) noexcept;
  // Keeps `block`; false when it is not kept.
  bool keep(void* block, std::size_t bytes) noexcept;
  // The class of a request of 1 to kLargest bytes.
  static std::size_t classOf(std::size_t bytes) noexcept {
    return (bytes - 1) / kGrain;
  }

  std::array<Kept*, kClasses> first_{};
  std::array<std::uint8_t, kClasses> count_{};
  bool closed_ = false;
};

}  // namespace qn::platform
