#include "platform/small_blocks.h"

#include <gtest/gtest.h>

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
  blocks.release(again, 33);
  blocks.release(other, 49);
  blocks.release(large, 4096);
  blocks.release(none, 0);
  blocks.release(nullptr, 8);
}

TEST(SmallBlocksTest, AClassKeepsItsLastFewBlocksOnly) {
  SmallBlocks blocks;
  const std::size_t made = SmallBlocks::kPerClass + 2;
  std::vector<void*> given;
  for (std::size_t i = 0; i < made; ++i) given.push_back(blocks.allocate(100));
  for (void* block : given) blocks.release(block, 100);
  // The first kPerClass given back were kept, and come back latest first;
  // the rest went back to the C runtime.
  std::vector<void*> taken;
  for (std::size_t i = 0; i < made; ++i) taken.push_back(blocks.allocate(100));
  if (SmallBlocks::kKeeps) {
    for (std::size_t i = 0; i < SmallBlocks::kPerClass; ++i)
      EXPECT_EQ(taken[i], given[SmallBlocks::kPerClass - 1 - i]) << i;
  }
  for (void* block : taken) blocks.release(block, 100);
}

}  // namespace
}  // namespace qn::platform
