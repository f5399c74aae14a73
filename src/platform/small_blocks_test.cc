#include "platform/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qn::platform {
namespace {

TEST(SmallBlocksTest, ABlockGivenBackServesTheNextRequestOfItsClass) {
  ScopedSmallBlocks blocks;
  void* const first = blocks.allocate(33);
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xAB, 33);
  blocks.release(first, 33);
  // A request of the top of the class, 48 bytes, takes the same block, which
  // was made that large.
  void* const again = blocks.allocate(48);
  ASSERT_NE(again, nullptr);
  if (SmallBlocks::kKeeps) {
    EXPECT_EQ(again, first);
  }
  std::memset(again, 0xCD, 48);
  // Another class, a large block and a request of no bytes have their own.
  void* const other = blocks.allocate(49);
  void* const large = blocks.allocate(4096);
  void* const none = blocks.allocate(0);
  for (void* block : {other, large, none}) {
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block, again);
  }
  std::memset(large, 0xEF, 4096);
  blocks.release(again, 48);
  blocks.release(other, 49);
  blocks.release(large, 4096);
  blocks.release(none, 0);
  blocks.release(nullptr, 8);
}

// Many blocks, over several chunks: each is aligned for any type, none
// overlaps another, and every one given back comes back again, the latest
// first.
TEST(SmallBlocksTest, BlocksOfManyChunksAreAlignedApartAndKept) {
  ScopedSmallBlocks blocks;
  std::vector<unsigned char*> given;
  for (int i = 0; i < 100; ++i) {
    auto* block = static_cast<unsigned char*>(blocks.allocate(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, i, 1000);
    given.push_back(block);
  }
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(given[i][0], i);
    ASSERT_EQ(given[i][999], i);
  }
  for (unsigned char* block : given) blocks.release(block, 1000);
  std::vector<void*> taken;
  for (int i = 0; i < 100; ++i) taken.push_back(blocks.allocate(1000));
  if (SmallBlocks::kKeeps) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(taken[i], given[99 - i]) << i;
  }
  for (void* block : taken) blocks.release(block, 1000);
}

// A large block given back is room that small blocks are cut from before a
// chunk is taken: memory the run has touched already, used again. Every
// block cut from it lies inside it, apart from the others.
TEST(SmallBlocksTest, ALargeBlockGivenBackIsRoomForTheSmallBlocksThatFollow) {
  if (!SmallBlocks::kKeeps) GTEST_SKIP() << "every block comes from the C runtime here";
  ScopedSmallBlocks blocks;
  void* const large = blocks.allocate(4096);
  ASSERT_NE(large, nullptr);
  const auto start = reinterpret_cast<std::uintptr_t>(large);
  blocks.release(large, 4096);
  EXPECT_EQ(blocks.spareRoom(), 4096u);
  std::vector<unsigned char*> small;
  for (int i = 0; i < 4; ++i) {
    auto* block = static_cast<unsigned char*>(blocks.allocate(1000));
    ASSERT_NE(block, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_GT(at, start);
    EXPECT_LE(at + 1000, start + 4096);
    EXPECT_EQ(at % alignof(std::max_align_t), 0u);
    std::memset(block, i, 1000);
    small.push_back(block);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(small[i][999], i);
  // The room is used up: the next block comes from a chunk of its own.
  void* const next = blocks.allocate(1000);
  ASSERT_NE(next, nullptr);
  const auto at = reinterpret_cast<std::uintptr_t>(next);
  EXPECT_TRUE(at + 1000 <= start || at >= start + 4096);
  for (unsigned char* block : small) blocks.release(block, 1000);
  blocks.release(next, 1000);
  EXPECT_EQ(blocks.spareRoom(), 0u);
}

// The room kept so never grows past a chunk's 16 KiB, however many large
// blocks come and go: the others go back to the C runtime, which makes the
// next large ones of them.
TEST(SmallBlocksTest, TheRoomKeptOfLargeBlocksStaysWithinAChunk) {
  ScopedSmallBlocks blocks;
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> large;
    for (int i = 0; i < 8; ++i) large.push_back(blocks.allocate(3000));
    for (void* block : large) {
      ASSERT_NE(block, nullptr);
      blocks.release(block, 3000);
    }
    EXPECT_EQ(blocks.spareRoom(), SmallBlocks::kKeeps ? 15000u : 0u);
  }
}

}  // namespace
}  // namespace qn::platform
