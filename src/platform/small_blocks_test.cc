#include "platform/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qn::platform {
namespace {

TEST(SmallBlocksTest, ABlockGivenBackServesTheNextRequestOfItsClass) {
  SmallBlocks blocks;
  void* const first = blocks.allocate(40);
  ASSERT_NE(first, nullptr);
  // The block is as large as the top of its class, 48 bytes.
  std::memset(first, 0xAB, 48);
  blocks.release(first, 40);
  void* const again = blocks.allocate(33);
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
  blocks.release(again, 33);
  blocks.release(other, 49);
  blocks.release(large, 4096);
  blocks.release(none, 0);
  blocks.release(nullptr, 8);
}

// Many blocks, over several chunks: each is aligned for any type, none
// overlaps another, and every one given back comes back again, the latest
// first.
TEST(SmallBlocksTest, BlocksOfManyChunksAreAlignedApartAndKept) {
  SmallBlocks blocks;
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

}  // namespace
}  // namespace qn::platform
