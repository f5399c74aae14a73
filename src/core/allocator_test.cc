#include "core/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

#include "core/core_scope.h"
#include "testing/heap_fault.h"

namespace qn::core {
namespace {

// The counts of the installed scope.
MemoryCounts memoryCounts() {
  return platform::Installed<CoreScope>::get().allocator().counts;
}

// The sizes and locations of the `n` most recently allocated live blocks,
// oldest first.
std::vector<BlockInfo> newestBlocks(std::size_t n) {
  std::vector<BlockInfo> all;
  forEachBlock(platform::Installed<CoreScope>::get().allocator(),
               [&](const BlockInfo& b) { all.push_back(b); });
  if (all.size() < n) return all;
  return std::vector<BlockInfo>(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
}

class AllocatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    counted_.allocator().current = Location{};
    counted_.allocator().exhausted = nullptr;
    platform::planHeapFailure(0, false);
  }

  CoreScope counted_;
};

TEST_F(AllocatorTest, CountsFollowAllocationAndRelease) {
  const MemoryCounts before = memoryCounts();
  void* a = allocate(10);
  void* b = allocate(0);  // counts as one byte
  MemoryCounts now = memoryCounts();
  EXPECT_EQ(now.blocks, before.blocks + 2);
  EXPECT_EQ(now.bytes, before.bytes + 11);
  release(a);
  release(nullptr);
  now = memoryCounts();
  EXPECT_EQ(now.blocks, before.blocks + 1);
  EXPECT_EQ(now.bytes, before.bytes + 1);
  release(b);
  now = memoryCounts();
  EXPECT_EQ(now.blocks, before.blocks);
  EXPECT_EQ(now.bytes, before.bytes);
}

TEST_F(AllocatorTest, PeaksKeepTheHighestCounts) {
  const MemoryCounts before = memoryCounts();
  // More bytes and blocks than ever before at once, so that both peaks move.
  const std::int64_t big = before.peakBytes + 1000;
  const std::int64_t extraBlocks = before.peakBlocks - before.blocks + 2;
  void* large = allocate(static_cast<std::size_t>(big));
  std::vector<void*> small;
  for (std::int64_t i = 0; i < extraBlocks; ++i) small.push_back(allocate(1));
  const MemoryCounts high = memoryCounts();
  EXPECT_EQ(high.peakBytes, before.bytes + big + extraBlocks);
  EXPECT_EQ(high.peakBlocks, before.blocks + 1 + extraBlocks);
  release(large);
  for (void* p : small) release(p);
  const MemoryCounts after = memoryCounts();
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.peakBytes, high.peakBytes);
  EXPECT_EQ(after.peakBlocks, high.peakBlocks);
}

TEST_F(AllocatorTest, BlocksAreVisitedOldestFirstAndRememberTheirLocation) {
  Location& current = counted_.allocator().current;
  current = {"TESTPROC", 7};
  void* a = allocate(11);
  current.line = 8;
  void* b = allocate(22);
  current = Location{};
  void* c = allocate(33);
  release(b);  // a block from the middle leaves the order of the others
  const std::vector<BlockInfo> blocks = newestBlocks(2);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size, 11u);
  EXPECT_STREQ(blocks[0].location.procedure, "TESTPROC");
  EXPECT_EQ(blocks[0].location.line, 7);
  EXPECT_EQ(blocks[1].size, 33u);
  EXPECT_EQ(blocks[1].location.procedure, nullptr);
  EXPECT_EQ(blocks[1].location.line, 0);
  release(a);
  release(c);
}

TEST_F(AllocatorTest, SizesBeyondMemoryThrowAndCountNothing) {
  const MemoryCounts before = memoryCounts();
  EXPECT_THROW(allocate(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
  CountingAllocator<std::uint64_t> typed;
  EXPECT_THROW(typed.allocate(std::numeric_limits<std::size_t>::max() / 4),
               std::bad_array_new_length);
  EXPECT_EQ(memoryCounts().blocks, before.blocks);
  EXPECT_EQ(memoryCounts().bytes, before.bytes);
}

// Thrown by the test's exhaustion handler, which must not return.
struct Exhausted {};

TEST_F(AllocatorTest, NoMemoryLeftCallsTheExhaustionHandlerAtTheFailedAllocation) {
  // Static for the handler, which captures nothing; counted from 0 on every
  // run of the test (--gtest_repeat runs it again in the same process).
  static int calls;
  static MemoryCounts seen;
  calls = 0;
  counted_.allocator().exhausted = [] {
    ++calls;
    seen = memoryCounts();
    throw Exhausted{};
  };
  void* kept = allocate(5);
  const MemoryCounts before = memoryCounts();
  platform::planHeapFailure(2, false);
  void* first = allocate(7);  // the heap's first since the plan
  EXPECT_THROW(allocate(7), Exhausted);
  EXPECT_THROW(allocate(std::numeric_limits<std::size_t>::max()), Exhausted);
  EXPECT_EQ(calls, 2);
  // The handler saw the counts as the failed allocation left them.
  EXPECT_EQ(seen.blocks, before.blocks + 1);
  void* after = allocate(7);  // the plan failed one allocation only
  release(first);
  release(after);
  release(kept);

  // Without a handler the allocation throws.
  counted_.allocator().exhausted = nullptr;
  platform::planHeapFailure(1, true);
  EXPECT_THROW(allocate(1), std::bad_alloc);
  EXPECT_THROW(Vector<int>(3), std::bad_alloc);
  EXPECT_EQ(memoryCounts().blocks, before.blocks - 1);
}

TEST_F(AllocatorTest, ContainersGoThroughTheCounts) {
  const MemoryCounts before = memoryCounts();
  {
    Vector<String> texts;
    texts.push_back(toString("a text long enough to leave the small-string buffer"));
    EXPECT_EQ(memoryCounts().blocks, before.blocks + 2);
  }
  EXPECT_EQ(memoryCounts().blocks, before.blocks);
  EXPECT_EQ(memoryCounts().bytes, before.bytes);
}

}  // namespace
}  // namespace qn::core
